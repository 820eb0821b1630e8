#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

namespace Ui {
class Tfrmavisocli;
}

// The alert notice: shows the number, name and notes of dm->tblcli's current client when it is
// shown. The caller makes it with the main window as parent, so that it opens centred there, runs
// exec() and lets it go when that returns (it does not delete itself: it may live on the stack).
class Tfrmavisocli : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmavisocli(QWidget* parent = nullptr);
    ~Tfrmavisocli() override;

    void FormShow();
    // The notice has no focusable control, so the window itself takes the keys.
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift);
    void btvoltaClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::Tfrmavisocli> ui;
};

// Finds a client by CPF/CNPJ, state registration or number, showing its alert notice; refuses a
// blocked client with a message. True when found and not blocked, with tblcli positioned on it.
bool localizacliente(const QString& texto);
// Shows the alert notice of tblcli's current client when it has one.
void avisacliente();

// What a floor above tells of a client chosen in the client search, after its alert notice (the
// cheque windows: its returned cheques not resolved yet); nothing until one is set, and an empty
// function sets it back to nothing.
void defineavisoescolha(std::function<void()> aviso);
void avisaescolha();
