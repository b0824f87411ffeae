#pragma once
// The file dialog and the message box behind small interfaces, so that tests can script a pick,
// a cancel or a failure. The real ones (qt_dialogs.h) wrap QFileDialog and QMessageBox.

#include <QFileInfo>
#include <QString>
#include <QtGlobal>

// Option bits of the file dialog's Flags.
namespace ofn {
inline constexpr qint32 OFN_OVERWRITEPROMPT = 0x2;
inline constexpr qint32 OFN_HIDEREADONLY = 0x4;
inline constexpr qint32 OFN_PATHMUSTEXIST = 0x800;
inline constexpr qint32 OFN_FILEMUSTEXIST = 0x1000;
inline constexpr qint32 OFN_NOREADONLYRETURN = 0x8000;
} // namespace ofn

// One dialog shared by every caller: what a use leaves in its properties (FileName above all)
// is what the next use starts from.
class FileDialog {
public:
    enum class Result { Accepted, Cancelled, Failed };

    virtual ~FileDialog() = default;
    virtual Result ShowOpen() = 0;
    virtual Result ShowSave() = 0;

    qint32 Flags = 0;
    QString DialogTitle;
    QString InitDir;
    QString Filter;      // description|pattern pairs joined by vertical bars
    int FilterIndex = 1; // from 1
    bool CancelError = false;
    QString FileName; // set by an accepted pick
};

// The open dialog for a text file, as the book menu and the reader show it: an existing file,
// text files listed first. The caller chooses the start folder.
inline const QString open_text_title = QStringLiteral("Open a Text File");
inline void prepare_open_text(FileDialog& dialog) {
    dialog.Flags = ofn::OFN_FILEMUSTEXIST | ofn::OFN_PATHMUSTEXIST;
    dialog.DialogTitle = open_text_title;
    dialog.Filter = QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt");
    dialog.FilterIndex = 2;
}

// What one use of the shared dialog last picked, given back at its next use: each dialog starts
// from its own name and folder, not from what another use left (a book's pick from an export's
// "mixed.mp3").
struct DialogMemory {
    QString file_name; // the last accepted pick, empty before the first
    // Before showing: the last pick's name, in its folder, else none in `first_folder`.
    void recall(FileDialog& dialog, const QString& first_folder) const {
        dialog.FileName = file_name;
        dialog.InitDir = file_name.isEmpty() ? first_folder : QFileInfo(file_name).absolutePath();
    }
    void keep(const FileDialog& dialog) { file_name = dialog.FileName; }
};

class MessageBox {
public:
    enum class Icon { None, Warning };
    static constexpr int vbOKOnly = 0;

    virtual ~MessageBox() = default;
    virtual void show(const QString& prompt, int buttons, const QString& title,
                      Icon icon = Icon::None) = 0;
};

// A modal window with a bar and a Cancel button, for work that keeps the program waiting.
class ProgressDialog {
public:
    virtual ~ProgressDialog() = default;
    // Shows the window; maximum is the value of the finished work.
    virtual void open(const QString& title, const QString& label, int maximum) = 0;
    // Moves the bar; false once Cancel was chosen.
    virtual bool setValue(int value) = 0;
    virtual void close() = 0;
};
