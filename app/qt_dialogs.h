#pragma once

#include "app/dialogs.h"

#include <QPointer>
#include <QStringList>

class QProgressDialog;
class QWidget;

// "All Files (*.*)|*.*|Text Files (*.txt)|*.txt" as Qt name filters; "*.*" means every file.
QStringList qt_name_filters(const QString& filter);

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
