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
class Login;
class QLineEdit;
class Tfrmcheque;
struct ChequeListFilter;

// The main window: the cheque list with its filter, ordering and total. It logs the user in on its
// first activation and keeps who logged in in the program's login state.
class Tfrmprinc : public QWidget {
    Q_OBJECT
public:
    explicit Tfrmprinc(Login& login, QWidget* parent = nullptr);
    ~Tfrmprinc() override;

    Login& login() const { return login_; }

    // Opens the client search window; tblcli is left on the chosen client, or showing no record.
    std::function<void()> abrebuscacli;

    Ui::Tfrmprinc* ui() const { return ui_.get(); }

    // Sets up a cheque form as the list's commands open it: a new cheque or the selected one, the
    // user who logged in, and the client the list is filtered by as the default responsible client.
    void preparacheque(Tfrmcheque& cheque, bool novo) const;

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
    void bthistoricoClick();
    void btdepositoClick();
    void btdevolvidosClick();
    void btagendaClick();
    // Makes the cheque of that row key the list's selected cheque.
    void selecionaCheque(qint64 rid);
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
    void avisaRepetidos();
    void mostraCliente();
    void clienteNaoEncontrado();
    void mostraOrdemLista();
    ChequeListFilter filtroLista() const;
    QList<QLineEdit*> filterEdits() const;

    Login& login_;
    std::unique_ptr<Ui::Tfrmprinc> ui_;
    tv::GridModel* grade_ = nullptr;
    int ordemLista_ = 0; // the item of rgc whose index the list was last filtered in
};

extern Tfrmprinc* frmprinc;
