#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class Tfrmprinc;
}
namespace tv {
class GridModel;
}
class QLineEdit;

// The main window: the cheque list with its filter, ordering and total, and the identity of the
// user who logged in.
class Tfrmprinc : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmprinc(QWidget* parent = nullptr);
    ~Tfrmprinc() override;

    int quementrou = 0;
    int quemfez = 0;
    int quem = 0;
    QString nomequemfez;
    QString nomequementrou;
    QString nomequem;
    bool pedirsenha = false;
    bool entrou = false;
    bool autorizado = false;

    // Opens the client search window; tblcli is left on the chosen client, or showing no record.
    std::function<void()> abrebuscacli;

    Ui::Tfrmprinc* ui() const { return ui_.get(); }

    void FormCreate();
    void FormActivate();
    void btokClick();
    void rgcClick();
    void RadioGroup1Click(int index);
    void edtcodigoKeyPress(QChar& key);
    void edtcodigoKeyDown(int& key);
    void btbuscacliClick();
    void edtdtiEnter(QWidget* sender);
    void edtdtiExit(QWidget* sender);
    void edtdtiKeyDown(QWidget* sender, int& key);
    void edttitularKeyPress(QChar& key);
    void btnovoClick();
    void btalteraClick();
    void btapagaClick();
    void btstatusClick();
    void dbgridfichaKeyDown(int& key);
    void dbgridfichaKeyPress(QChar& key);
    void dbgridfichaDblClick();
    void dbgridfichaEnter();
    void dbgridfichaExit();
    void btlistaClick();
    void btimprimechequeClick();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ligagrade();
    void loginInicial();
    void mostraCliente();
    void clienteNaoEncontrado();
    void mostraOrdemLista();
    QList<QLineEdit*> filterEdits() const;

    std::unique_ptr<Ui::Tfrmprinc> ui_;
    tv::GridModel* grade_ = nullptr;
    int ordemLista_ = 0; // the item of rgc whose index the list was last filtered in
};

extern Tfrmprinc* frmprinc;

// Shows a message in the system's box: mode 0 an information box ("1 - Ok"), any other mode a
// confirmation ("1 - Ok" and "2 - Cancelar"). True only when the user chose "1 - Ok".
bool mensagem(const QString& texto, int qual);

// The login dialog for an access code, or the automatic user when `pedir` is false.
bool pedesenha(int acesso, bool pedir);
// Whether the operation guarded by an access code may go ahead.
bool autoriza(int acesso);

// Finds a client by CPF/CNPJ, state registration or number, showing its alert notice; refuses a
// blocked client with a message. True when found and not blocked, with tblcli positioned on it.
bool localizacliente(const QString& texto);
// Shows the alert notice of tblcli's current client when it has one.
void avisacliente();
