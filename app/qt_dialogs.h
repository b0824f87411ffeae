#pragma once

#include "app/dialogs.h"

#include <QStringList>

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
