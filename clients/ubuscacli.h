#pragma once

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class Tfrmbuscacli;
}
namespace tv {
class GridModel;
class TypingPause;
} // namespace tv

// The client search window: lists the register, narrows it as the user types in the grid, shows
// the highlighted client's details, photograph and notes, and leaves tblcli on the chosen client
// (ENTER) or showing no record (ESC, or the close box). The caller creates it, runs exec() and
// lets it go.
class Tfrmbuscacli : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmbuscacli(QWidget* parent = nullptr);
    ~Tfrmbuscacli() override;

    QString filtro;                     // a filter for the client table, applied on activation
    int codigo_cliente_selecionado = 0; // a client to position on, when greater than 0

    Ui::Tfrmbuscacli* ui() const { return ui_.get(); }
    QString textoBusca() const;
    // The keys typed quickly search once, when they pause; until then the search waits.
    bool buscaEmEspera() const;
    // The waiting search, at once (what a command key does before it acts).
    void buscaJa();

    void FormCreate();
    void FormActivate();
    void FormClose();
    void dbgridfornKeyPress(QChar& key);
    void dbgridfornKeyDown(int& key);
    void edtbuscaChange();
    void rgcClick();
    void btokClick();
    void btvoltaClick();
    void btnovoClick();
    void btalterarClick();
    void btfiltrarClick();
    void btdesfiltraClick();
    void btimagemClick();
    void btnavegaClick();

    // The word text of a search: every word ends in an asterisk (MARIA SILVA -> MARIA* SILVA*).
    static QString textoPalavras(const QString& busca);
    // The seven-field word search set on the client table.
    static QString filtroPalavras(const QString& busca);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

public slots:
    void reject() override;

private:
    void mostraCliente();
    void setBusca(const QString& texto);
    QString layoutFile() const;

    std::unique_ptr<Ui::Tfrmbuscacli> ui_;
    tv::GridModel* grade_ = nullptr;
    std::unique_ptr<tv::TypingPause> pausa_;
    bool ativado_ = false;
    QMetaObject::Connection documento_; // the current client's document into Memo1, while in use
};

// Opens the client search window modally (the client field of the cheque windows).
void abrebuscacliente(QWidget* parent);
