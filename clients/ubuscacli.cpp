#include "clients/ubuscacli.h"

#include "access/tarvolinapp.h"
#include "access/ualerta.h"
#include "app/documentos.h"
#include "app/udm.h"
#include "clients/uavisocli.h"
#include "clients/ucadcli.h"
#include "clients/ufiltrocli.h"
#include "clients/uimagem.h"
#include "platform/datasource.h"
#include "platform/filter_quoting.h"
#include "platform/gridmodel.h"
#include "platform/widgets/buttonkeys.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/keyrouter.h"
#include "platform/widgets/typingpause.h"
#include "ui_ubuscacli.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QUrl>

namespace {

const char* const kIndices[] = {"", "nome", "cnpj"};

// The fields searched word by word, in the order the filter names them.
const char* const kCamposPalavras[] = {"nome",    "fantasia",   "cidade",  "bairro",
                                       "contato", "referencia", "endereco"};

tv::Table& clientes() {
    return *dm->tblcli;
}

} // namespace

Tfrmbuscacli::Tfrmbuscacli(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::Tfrmbuscacli>()) {
    ui_->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(size());
    FormCreate();
}

Tfrmbuscacli::~Tfrmbuscacli() = default;

QString Tfrmbuscacli::layoutFile() const {
    return QDir(dm->workingDir()).absoluteFilePath("gridbuscaclita.cnf");
}

QString Tfrmbuscacli::textoBusca() const {
    return ui_->edtbusca->text();
}

bool Tfrmbuscacli::buscaEmEspera() const {
    return pausa_->pending();
}

void Tfrmbuscacli::buscaJa() {
    pausa_->runNow();
}

void Tfrmbuscacli::FormCreate() {
    ui_->rgc->setColumns(3);
    ui_->rgc->setItems({"F7 - Código", "F8 - Nome", "F9 - CPF / CNPJ"});
    ui_->rgc->setItemIndex(1);
    connect(ui_->rgc, &tv::RadioGroup::clicked, this, [this] { executa([this] { rgcClick(); }); });
    tv::forceCase(ui_->edtbusca, tv::LetterCase::Upper);
    // A search per pause of the typing, not per key: each would read the register again.
    pausa_ = std::make_unique<tv::TypingPause>([this] { executa([this] { edtbuscaChange(); }); });
    connect(ui_->edtbusca, &QLineEdit::textChanged, this, [this] { pausa_->keyTyped(); });

    grade_ = new tv::GridModel(clientes(),
                               {{"codigo", "Código", Qt::AlignRight | Qt::AlignVCenter},
                                {"nome", "Nome do Cliente"},
                                {"fantasia", "Nome Fantasia"},
                                {"fone", "Telefone(s)"},
                                {"cnpj", "CPF / CNPJ"},
                                {"RNTC", "RNTC / ANTT"},
                                {"placa", "Placa"},
                                {"uf_placa", "UF Placa"}},
                               this);
    tv::DataGrid* grid = ui_->dbgridforn;
    ligalista(grid, grade_);
    const int widths[] = {60, 260, 180, 140, 130, 110, 70, 60};
    for (int c = 0; c < grade_->columnCount(); ++c)
        grid->setColumnWidth(c, widths[c]);
    grid->horizontalHeader()->setSectionsMovable(true);
    // The layout the user left last time; a damaged file is ignored.
    QFile layout(layoutFile());
    if (layout.open(QIODevice::ReadOnly))
        grid->horizontalHeader()->restoreState(layout.readAll());

    tv::KeyRouter::onKeyDown(
        grid, [this](int& key, Qt::KeyboardModifiers) { executa([&] { dbgridfornKeyDown(key); }); });
    tv::KeyRouter::onKeyPress(grid, [this](QChar& ch) { executa([&] { dbgridfornKeyPress(ch); }); });
    connect(grid, &tv::DataGrid::rowsDoubleClicked, this, [this] {
        executa([this] {
            buscaJa();
            btokClick();
        });
    });

    const auto click = [this](QAbstractButton* button, void (Tfrmbuscacli::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, [this, handler] {
            executa([this, handler] {
                buscaJa();
                (this->*handler)();
            });
        });
    };
    click(ui_->btok, &Tfrmbuscacli::btokClick);
    click(ui_->btvolta, &Tfrmbuscacli::btvoltaClick);
    click(ui_->btnovo, &Tfrmbuscacli::btnovoClick);
    click(ui_->btalterar, &Tfrmbuscacli::btalterarClick);
    click(ui_->btfiltrar, &Tfrmbuscacli::btfiltrarClick);
    click(ui_->btdesfiltra, &Tfrmbuscacli::btdesfiltraClick);
    click(ui_->btimagem, &Tfrmbuscacli::btimagemClick);
    click(ui_->btnavega, &Tfrmbuscacli::btnavegaClick);

    connect(dm->dtscli.get(), &tv::DataSource::dataChange, this, [this] { mostraCliente(); });
    // ESC leaves as "ESC - Voltar" whatever has the focus (an ordering item, the notes).
    const auto volta = [this] {
        reject();
    };
    tv::armButtonKeys(this, volta, volta);
}

void Tfrmbuscacli::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!ativado_) {
        ativado_ = true;
        executa([this] { FormActivate(); });
    }
}

void Tfrmbuscacli::FormActivate() {
    dm->pesquisa_cli = true;
    QObject::disconnect(documento_);
    documento_ = connect(dm, &Tdm::documentocliente, ui_->Memo1, &QPlainTextEdit::setPlainText);
    tv::Table& t = clientes();
    t.close();
    t.setView("nome", filtro, !filtro.isEmpty());
    t.open();
    if (codigo_cliente_selecionado > 0)
        t.locate("codigo", codigo_cliente_selecionado);
    mostraCliente();
    ui_->dbgridforn->setFocus();
}

void Tfrmbuscacli::done(int result) {
    pausa_->cancel(); // the outcome is the table as the window leaves it
    FormClose();
    QDialog::done(result);
}

void Tfrmbuscacli::FormClose() {
    dm->pesquisa_cli = false;
    dm->documentos->cancela(); // a document still to come has nowhere to go
    QObject::disconnect(documento_);
    QSaveFile layout(layoutFile()); // replaced whole, never left half-written
    if (layout.open(QIODevice::WriteOnly)) {
        layout.write(ui_->dbgridforn->horizontalHeader()->saveState());
        layout.commit();
    }
}

void Tfrmbuscacli::dbgridfornKeyPress(QChar& key) {
    const ushort code = key.unicode();
    if (code == 6) { // CTRL+F: taking photographs is not offered
        key = QChar();
    } else if (code == 7) { // CTRL+G
        key = QChar();
        btimagemClick();
    } else if (code >= 32 && code <= 122) {
        key = QChar();
        setBusca(textoBusca() + QChar(code).toUpper());
    } else if (code == 8) {
        key = QChar();
        if (!textoBusca().isEmpty())
            setBusca(textoBusca().chopped(1));
    }
}

void Tfrmbuscacli::dbgridfornKeyDown(int& key) {
    switch (key) { // the command keys act on the list the typed text gives
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Insert:
    case Qt::Key_F2:
    case Qt::Key_F7:
    case Qt::Key_F8:
    case Qt::Key_F9:
    case Qt::Key_F10:
    case Qt::Key_F11:
        buscaJa();
        break;
    default:
        break;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        key = 0;
        btokClick();
        break;
    case Qt::Key_Escape:
        key = 0;
        btvoltaClick();
        break;
    case Qt::Key_Insert:
        key = 0;
        btnovoClick();
        break;
    case Qt::Key_F2:
        key = 0;
        btalterarClick();
        break;
    case Qt::Key_F7:
    case Qt::Key_F8:
    case Qt::Key_F9: {
        const int item = key - Qt::Key_F7;
        key = 0;
        if (ui_->rgc->itemIndex() != item)
            ui_->rgc->setItemIndex(item);
        break;
    }
    case Qt::Key_F10:
        key = 0;
        btfiltrarClick();
        break;
    case Qt::Key_F11:
        key = 0;
        btdesfiltraClick();
        break;
    case Qt::Key_F12: // the caption promises it: clear the search text
        key = 0;
        setBusca(QString());
        buscaJa();
        break;
    default:
        break;
    }
}

void Tfrmbuscacli::setBusca(const QString& texto) {
    ui_->edtbusca->setText(texto);
}

QString Tfrmbuscacli::textoPalavras(const QString& busca) {
    QString palavras;
    for (const QChar c : busca) {
        if (c == ' ')
            palavras += "* ";
        else if (c != '*')
            palavras += c;
    }
    palavras = palavras.trimmed();
    if (!palavras.endsWith('*'))
        palavras += '*';
    return palavras;
}

QString Tfrmbuscacli::filtroPalavras(const QString& busca) {
    const QString palavras = tv::filterLiteral("%" + textoPalavras(busca) + "%");
    QStringList partes;
    for (const char* campo : kCamposPalavras)
        partes << "(TEXTSEARCH(" + palavras + " IN " + campo + "))";
    return partes.join(" or ");
}

void Tfrmbuscacli::edtbuscaChange() {
    tv::Table& t = clientes();
    const QString busca = textoBusca();
    if (busca.isEmpty()) {
        t.setView(t.indexName(), QString(), false);
        return;
    }
    if (t.locate("nome", busca, true))
        return;
    t.setView(t.indexName(), filtroPalavras(busca), true);
}

void Tfrmbuscacli::rgcClick() {
    const int item = ui_->rgc->itemIndex();
    if (item >= 0)
        clientes().setIndexName(kIndices[item]);
}

void Tfrmbuscacli::btokClick() {
    if (clientes().recNo() > 0) {
        avisacliente();
        avisaescolha();
    }
    accept();
}

void Tfrmbuscacli::btvoltaClick() {
    pausa_->cancel();
    tv::Table& t = clientes();
    t.setView(t.indexName(), "codigo<0", true);
    QDialog::reject();
}

// Every way out without a choice (ESC, the close box) leaves as "ESC - Voltar" does, so the caller
// never takes the highlighted client for a chosen one.
void Tfrmbuscacli::reject() {
    executa([this] { btvoltaClick(); });
}

void Tfrmbuscacli::btnovoClick() {
    Tfrmcadcli cadastro(this);
    cadastro.novo = true;
    cadastro.exec();
    rgcClick(); // a save leaves the table on its primary index
}

void Tfrmbuscacli::btalterarClick() {
    Tfrmcadcli cadastro(this);
    cadastro.novo = false;
    cadastro.exec();
}

void Tfrmbuscacli::btfiltrarClick() {
    auto* filtroForm = new Tfrmfiltro(this); // it releases itself when it closes
    filtroForm->exec();
}

void Tfrmbuscacli::btdesfiltraClick() {
    tv::Table& t = clientes();
    t.setView(t.indexName(), QString(), false);
}

void Tfrmbuscacli::btimagemClick() {
    if (clientes().field("codigo").text().isEmpty()) {
        tv::beep();
        mensagem("Não há cadastro selecionado !", 0);
        return;
    }
    Tfrmimagem imagem(this);
    imagem.setFoto(ui_->fotodb->pixmap());
    imagem.exec();
}

void Tfrmbuscacli::btnavegaClick() {
    const QString pagina = ui_->edtpagina->text().trimmed();
    if (pagina.isEmpty()) {
        tv::beep();
        mensagem("O cliente selecionado não possui página para navegar !", 0);
        return;
    }
    // Only web addresses are opened: a page field must not start programs or open local files.
    const QUrl url = QUrl::fromUserInput(pagina);
    if (url.scheme() == "http" || url.scheme() == "https")
        QDesktopServices::openUrl(url);
}

void Tfrmbuscacli::mostraCliente() {
    const tv::Table& t = clientes();
    const auto texto = [&t](const char* campo) {
        return t.isOpen() ? t.field(campo).text() : QString();
    };
    const std::pair<QLineEdit*, const char*> campos[] = {
        {ui_->DBEdit1, "codigo"},  {ui_->DBEdit2, "nome"},        {ui_->DBEdit3, "fantasia"},
        {ui_->DBEdit4, "cnpj"},    {ui_->DBEdit5, "ie"},          {ui_->DBEdit6, "endereco"},
        {ui_->DBEdit7, "numero"},  {ui_->DBEdit8, "complemento"}, {ui_->DBEdit9, "bairro"},
        {ui_->DBEdit10, "cidade"}, {ui_->DBEdit11, "uf"},         {ui_->DBEdit12, "cep"},
        {ui_->DBEdit13, "RNTC"},   {ui_->DBEdit14, "placa"},      {ui_->DBEdit15, "uf_placa"},
        {ui_->DBEdit16, "fone"},   {ui_->DBEdit17, "email"},      {ui_->edtpagina, "pagina"}};
    for (const auto& [edit, campo] : campos)
        edit->setText(texto(campo));
    QPixmap foto;
    if (t.isOpen() && t.recNo() > 0)
        foto.loadFromData(t.field("foto").asBytes());
    if (foto.isNull())
        ui_->fotodb->clear();
    else
        ui_->fotodb->setPixmap(foto);
}

void abrebuscacliente(QWidget* parent) {
    Tfrmbuscacli busca(parent);
    busca.exec();
}
