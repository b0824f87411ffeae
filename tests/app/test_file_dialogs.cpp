// The file dialogs list folders by name: no file is opened to show its icon or type, so a
// folder such as /proc lists at once.

#include "app/qt_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <optional>

namespace {

const char* const list_variable = "VT_LIST_FOLDER";

// Lists `folder` in a dialog set up as the program's are, waits until every entry has its type
// (for at most `ms`), and prints "name<TAB>type" lines. True when all have one.
bool list_folder(const QString& folder, int ms) {
    NameOnlyIconProvider icons;
    QFileDialog dialog;
    list_by_name(dialog, icons);
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (!model || model->iconProvider() != &icons)
        return false;
    dialog.setDirectory(folder);
    const QModelIndex root = model->index(folder);
    const bool typed = QTest::qWaitFor(
        [&] {
            if (model->canFetchMore(root))
                model->fetchMore(root);
            const int rows = model->rowCount(root);
            for (int row = 0; row < rows; ++row) {
                const QModelIndex entry = model->index(row, 0, root);
                model->data(entry, Qt::DecorationRole);
                if (model->type(entry).isEmpty())
                    return false;
            }
            return rows > 0;
        },
        ms);
    QTextStream out(stdout);
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex entry = model->index(row, 0, root);
        out << model->fileName(entry) << '\t' << model->type(entry) << '\n';
    }
    return typed;
}

// The listing of `folder` by a child process, or nothing when it did not finish within a minute
// (it is killed then) or failed. A listing that blocks in a read so fails instead of hanging.
std::optional<QMap<QString, QString>> listing(const QString& folder) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(list_variable), folder);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForStarted(10000))
        return std::nullopt;
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished(10000);
        qWarning("listing %s did not return", qPrintable(folder));
        return std::nullopt;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return std::nullopt;
    QMap<QString, QString> types;
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n')) {
        const qsizetype tab = line.indexOf(u'\t');
        if (tab > 0)
            types.insert(line.left(tab), line.mid(tab + 1));
    }
    return types;
}

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestFileDialogs final : public QObject {
    Q_OBJECT
private slots:
    void types_go_by_name_data();
    void types_go_by_name();
    void proc_lists_at_once();
    void missing_folder_is_named_data();
    void missing_folder_is_named();
};

// A content sniffer would call the first "PDF document" and the second an HTML one.
void TestFileDialogs::types_go_by_name_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("type");
    QTest::newRow("no suffix") << "report" << QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") << "File";
    QTest::newRow("suffix") << "page.txt" << QByteArray("<!DOCTYPE html><html>") << "txt File";
}

void TestFileDialogs::types_go_by_name() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, type);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_file(dir.filePath(name), bytes));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("inner.txt")));

    const auto types = listing(dir.path());
    QVERIFY(types);
    QCOMPARE(types->value(name), type);
    QCOMPARE(types->value(QStringLiteral("inner.txt")), QStringLiteral("Folder"));
}

// /proc/kmsg, among others, blocks a reader that has nothing to read.
void TestFileDialogs::proc_lists_at_once() {
    const auto types = listing(QStringLiteral("/proc"));
    QVERIFY(types);
    QCOMPARE(types->value(QStringLiteral("self")), QStringLiteral("Folder"));
    if (QFileInfo::exists(QStringLiteral("/proc/kmsg")))
        QCOMPARE(types->value(QStringLiteral("kmsg")), QStringLiteral("File"));
}

void TestFileDialogs::missing_folder_is_named_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("no such folder") << QStringLiteral("gone/out.wav");
    QTest::newRow("folder is a file") << QStringLiteral("notes.txt/out.wav");
}

// A save to a folder that is not there: a box of the window (not of the hidden dialog, which
// would leave it under a window kept on top) names the folder, the dialog comes back, and a
// cancel then leaves the file name as it was.
void TestFileDialogs::missing_folder_is_named() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(write_file(dir.filePath(QStringLiteral("notes.txt")), "text"));
    const QString path = dir.filePath(name);

    QWidget window;
    window.show();
    QtFileDialog dialog(&window);
    dialog.Flags = ofn::OFN_PATHMUSTEXIST;
    dialog.DialogTitle = QStringLiteral("Save");
    int step = 0;
    QString said;
    QWidget* said_by = nullptr;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            said = box->text();
            said_by = box->parentWidget();
            box->accept();
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            if (step++ == 0) {
                auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (edit)
                    edit->setText(path);
                static_cast<QDialog*>(files)->accept(); // QFileDialog hides it
            } else {
                files->reject();
            }
        }
        if (step > 5 && modal)
            modal->close(); // never left open, whatever comes up
    });
    driver.start(50);
    QTimer::singleShot(20000, &driver, [&] { step = 100; });

    QCOMPARE(dialog.ShowSave(), FileDialog::Result::Cancelled);
    QCOMPARE(step, 2);
    QVERIFY2(said.contains(QFileInfo(path).absolutePath()), qPrintable(said));
    QCOMPARE(said_by, &window);
    QVERIFY(dialog.FileName.isEmpty());
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString folder = qEnvironmentVariable(list_variable);
    if (!folder.isEmpty())
        return list_folder(folder, 30000) ? 0 : 1;
    TestFileDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_file_dialogs.moc"
