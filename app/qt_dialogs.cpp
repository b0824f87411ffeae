/*
 * Implements the program's dialog interfaces with Qt widgets. QtFileDialog reads the fields its
 * caller has set, such as Filter, Flags and FileName, and writes FileName and FilterIndex back
 * only when a choice is accepted. Both of its entry points share show(), which asks again until
 * the choice passes the flags or is cancelled. The progress dialog is different: it stays up
 * between open() and close() while the caller works.
 */
#include "app/qt_dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>

QStringList qt_name_filters(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns)
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*"); // names without a dot are files too
        QString description = parts[i];
        const int paren = description.indexOf(QLatin1Char('('));
        // Qt reads the patterns from the parentheses, so the description's own are cut off first.
        // A parenthesis at position 0 stays, as cutting there would leave no description.
        if (paren > 0)
            description = description.left(paren).trimmed();
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return filters;
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    // Tested first because a root is a directory too and would otherwise get the folder icon.
    if (info.isRoot())
        return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    if (info.isDir())
        return QStringLiteral("Folder");
    // suffix() is the part after the last dot, so "a.tar.gz" is listed as "gz File".
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("File") : QStringLiteral("%1 File").arg(suffix);
}

void list_by_name(QFileDialog& dialog, QAbstractFileIconProvider& icons) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons); // on `icons`, now in use
}

FileDialog::Result QtFileDialog::ShowOpen() {
    return show(false);
}

FileDialog::Result QtFileDialog::ShowSave() {
    return show(true);
}

FileDialog::Result QtFileDialog::show(bool save) {
    NameOnlyIconProvider icons; // outlives the dialog and its listing thread
    QFileDialog dialog(m_parent, DialogTitle);
    list_by_name(dialog, icons);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must accept a name that does not exist yet; opening must not.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The flag asks for the overwrite question while Qt's option suppresses it, hence the
    // negation.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Flags & ofn::OFN_OVERWRITEPROMPT));
    const QStringList filters = qt_name_filters(Filter);
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1, so 2 selects filters[1]. A value outside the list leaves Qt's own
    // first choice.
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FilterIndex - 1]);
    const QFileInfo previous(FileName);
    if (!InitDir.isEmpty())
        dialog.setDirectory(InitDir);
    else if (!FileName.isEmpty())
        dialog.setDirectory(previous.absolutePath());
    // Only the bare name is passed, so the folder set above stays: with InitDir given, the old
    // name is offered there and not in its former folder.
    if (!FileName.isEmpty())
        dialog.selectFile(previous.fileName());

    // A box about the choice belongs to the window: the dialog is hidden once exec() returns,
    // and a box of a hidden dialog would stay under a window kept on top.
    for (;;) {
        // Each continue below runs the same dialog again, so the user returns to the folder they
        // were in.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return Result::Cancelled;
        const QString chosen = dialog.selectedFiles().constFirst();
        const QFileInfo info(chosen);
        if (save && (Flags & ofn::OFN_NOREADONLYRETURN) && info.exists() && !info.isWritable()) {
            QMessageBox::warning(
                m_parent, DialogTitle,
                QCoreApplication::translate("QtFileDialog",
                                            "%1\nThis file is read-only. Choose another name.")
                    .arg(info.fileName()));
            continue;
        }
        if ((Flags & ofn::OFN_PATHMUSTEXIST) && !info.absoluteDir().exists()) {
            // Qt's own dialog takes any name; without a word the dialog would only come back.
            QMessageBox::warning(
                m_parent, DialogTitle,
                QCoreApplication::translate("QtFileDialog",
                                            "%1\nThis folder does not exist. Check the path.")
                    .arg(QDir::toNativeSeparators(info.absolutePath())));
            continue;
        }
        // isFile() is false for a folder as well as for a missing name, so either brings the
        // dialog back.
        if (!save && (Flags & ofn::OFN_FILEMUSTEXIST) && !info.isFile())
            continue;
        FileName = chosen;
        // Counts from 1 again, so the result can be passed to the next call. A filter that is not
        // found gives -1 + 1 = 0, which that call ignores.
        FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
        return Result::Accepted;
    }
}

// The buttons argument is not used: the box has one OK button, and exec() holds the caller until
// it is closed.
void QtMessageBox::show(const QString& prompt, int, const QString& title, Icon icon) {
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title,
                    prompt, QMessageBox::Ok, m_parent);
    box.exec();
}

QtProgressDialog::~QtProgressDialog() {
    close();
}

void QtProgressDialog::open(const QString& title, const QString& label, int maximum) {
    // At most one dialog exists at a time; one left from an earlier run is deleted first.
    close();
    // A range of 0 to 0 would make Qt show a busy indicator without progress, so the maximum is at
    // least 1.
    m_dialog = new QProgressDialog(label, QCoreApplication::translate("QtProgressDialog", "Cancel"),
                                   0, qMax(1, maximum), m_parent);
    m_dialog->setWindowTitle(title);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    // Without these two settings Qt would reset and hide the dialog once the maximum is reached;
    // here it stays until close().
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    // Qt otherwise waits a few seconds before it shows the dialog.
    m_dialog->setMinimumDuration(0);
    m_dialog->setValue(0);
    m_dialog->show();
}

// The caller lets the event loop run between calls, which is when Cancel can be clicked.
bool QtProgressDialog::setValue(int value) {
    // With no dialog open the answer is the same as after Cancel.
    if (!m_dialog)
        return false;
    m_dialog->setValue(qBound(0, value, m_dialog->maximum()));
    // Asked after the value is set, because Qt handles events inside setValue() of a modal dialog
    // and a click on Cancel may arrive there.
    return !m_dialog->wasCanceled();
}

void QtProgressDialog::close() {
    // The QPointer turns null when the dialog is deleted, here or by its parent, and deleting null
    // does nothing. close() can therefore be called again, as open() and the destructor do.
    delete m_dialog.data();
}
