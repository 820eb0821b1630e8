#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class Tfrmbuscacidades;
}
namespace tv {
class GridModel;
}
class QLineEdit;

// The city lookup window: lists dm->tblcidades by name and lets the user pick one. It returns
// nothing itself: on "ENTER - Ok" the table stays on the chosen city, on "ESC - Voltar" it is
// left showing no record. The caller may set `filtro` (a filter text applied when the window is
// shown), runs exec() and reads the table; the window does not delete itself, so it may live on
// the stack.
class Tfrmbuscacidades : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmbuscacidades(QWidget* parent = nullptr);
    ~Tfrmbuscacidades() override;

    QString filtro;

    Ui::Tfrmbuscacidades* ui() const { return ui_.get(); }

    void FormActivate();
    void dbgridcfopKeyPress(QChar& key);
    void dbgridcfopKeyDown(int& key);
    void dbgridcfopDblClick();
    void edtbuscaChange();
    void btokClick();
    void btvoltaClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ligagrade();

    std::unique_ptr<Ui::Tfrmbuscacidades> ui_;
    tv::GridModel* grade_ = nullptr;
};

// Narrows dm->tblcidades (index "cidade") to the cities named exactly `nome` and opens it; true
// when more than one city has that name. The filter stays, and with a single match that city is
// the current record.
bool filtracidade(const QString& nome);

// The city fields of the client edit form, and the edit that follows them.
struct CamposCidade {
    QLineEdit* edtidcidade = nullptr; // the city code
    QLineEdit* edtcidade = nullptr;
    QLineEdit* edtuf = nullptr;
    QLineEdit* edtcnpj = nullptr; // where the focus goes once a city is filled in
};

// Copies dm->tblcidades's current city into the three edits.
void copiacidade(const CamposCidade& campos);

// ENTER in the city code: a code is looked up, "*" opens the lookup window, nothing moves on to the
// name. A code not found (or nothing chosen in the window) is reported, cleared and focused again.
void cidadeCodigoEnter(const CamposCidade& campos);
// ENTER in the city name (nothing happens when it is empty): a unique name fills the city and moves
// on, a shared name opens the lookup window on those cities, an unknown name with a code present
// reports the code as wrong and clears it.
void cidadeNomeEnter(const CamposCidade& campos);
// The search button beside the code: the lookup window over every city.
void cidadeBuscaClick(const CamposCidade& campos);

// Key-press handlers of the two edits: ENTER runs the lookup above and never reaches the edit. The
// code takes only digits, "*" and BACKSPACE; the name refuses ENTER, ESC and the double quote.
void cidadeCodigoKeyPress(const CamposCidade& campos, QChar& key);
void cidadeNomeKeyPress(const CamposCidade& campos, QChar& key);
