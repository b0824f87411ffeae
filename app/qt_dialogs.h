#pragma once

#include "app/dialogs.h"

#include <QFileIconProvider>
#include <QPointer>
#include <QStringList>

class QFileDialog;
class QProgressDialog;
class QWidget;

// "All Files (*.*)|*.*|Text Files (*.txt)|*.txt" as Qt name filters; "*.*" means every file.
QStringList qt_name_filters(const QString& filter);

// Icons and type names by a file's name and kind alone. Listing a folder then opens no file in
// it: a read of some files (under /proc) never returns.
class NameOnlyIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;
};

// How every file dialog of the program lists folders: Qt's own dialog (a platform one may look
// into files), through `icons`, which must outlive the dialog.
void list_by_name(QFileDialog& dialog, QAbstractFileIconProvider& icons);

class QtFileDialog final : public FileDialog {
public:
    explicit QtFileDialog(QWidget* parent) : m_parent(parent) {}
    Result ShowOpen() override;
    Result ShowSave() override;

private:
    Result show(bool save);
    QWidget* m_parent;
};

class QtMessageBox final : public MessageBox {
public:
    explicit QtMessageBox(QWidget* parent) : m_parent(parent) {}
    void show(const QString& prompt, int buttons, const QString& title, Icon icon) override;

private:
    QWidget* m_parent;
};

class QtProgressDialog final : public ProgressDialog {
public:
    explicit QtProgressDialog(QWidget* parent) : m_parent(parent) {}
    ~QtProgressDialog() override;
    void open(const QString& title, const QString& label, int maximum) override;
    bool setValue(int value) override;
    void close() override;

private:
    QWidget* m_parent;
    QPointer<QProgressDialog> m_dialog;
};
