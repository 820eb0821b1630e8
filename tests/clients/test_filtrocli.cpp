// The client filter form worked from the keyboard over a real client table, on SQLite and on
// PostgreSQL working directories made by the admin tool.
#include "access/tarvolinapp.h"
#include "app/udm.h"
#include "clients/ufiltrocli.h"
#include "platform/widgets/formconventions.h"
#include "platform/widgets/radiogroup.h"
#include "tests/common/backends.h"
#include "tests/common/modal.h"
#include "tests/common/testsupport.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <optional>

using tv::test::Backend;
using tv::test::backendName;

namespace {

// The eleven edits in the order ENTER and the arrows walk them: the tab-order case builds its
// expected focus path from this list followed by the two buttons, and the look and letter cases
// check every entry.
const QStringList kEdits{"edtnome", "edtfantasia",  "edtbairro",  "edtcidade", "edtuf",   "edtemail",
                         "edtfone", "edtprofissao", "edtcontato", "edtobs",    "edtbusca"};

// The expression the "busca" edit's clause compares against. Null fields join as empty text: for
// "ZQXJUNTA NULA" the join starts "ZQXJUNTA NULA" + "" + "wqcontato", so the typed "zqxjunta
// nulawqcontato", upper-cased, is found inside it.
const QString kTodosOsCampos = "upper(nome+fantasia+contato+pagina+profissao+endereco+bairro+cidade+fone+"
                               "email+cnpj+ie+im+obs+referencia+pai+mae+conjuge+naturalidade)";

// Clients added to every working directory, each named so that a filter's rows can be told
// apart from the generated ones. Fields left out stay null.
struct Cliente {
    // Set first on each appended row; the filter cases tell their rows apart by it.
    QString nome;
    // Field name and value pairs written after the name, in list order. A field not named keeps
    // the value the table gives a new row.
    QList<QPair<QString, QVariant>> campos;
};
// Every name holds "ZQX" so the cases can single these rows out from the generated clients. Each
// one differs from its neighbour in just the point one filter clause tests.
const QList<Cliente> kClientes{
    {"D'AVILA ZQX COMERCIO", {}},
    {"DAVILA ZQX", {}},
    {"ZQXJUNTA NULA", {{"contato", "wqcontato"}}}, // no trade name: it joins as empty text
    {"ZQXJUNTA CHEIA", {{"fantasia", "F"}, {"contato", "wqcontato"}}},
    {"ZQX NOTAS ACENTO", {{"obs", "pagamento à vista, ação judicial zqx"}}},
    {"ZQX NOTAS OUTRA", {{"obs", "PAGAMENTO À VISTA"}}},
    {"ZQX CONTATO MINUSCULO", {{"contato", "zqxjoão silva"}, {"profissao", "zqxmédico"}}},
    {"ZQX CONTATO MAIUSCULO", {{"contato", "ZQXJOÃO SILVA"}, {"profissao", "ZQXMÉDICO"}}},
    {"ZQXFLAG CLIENTE", {{"cliente", true}, {"fornecedor", false}}},
    {"ZQXFLAG FORNECEDOR", {{"cliente", false}, {"fornecedor", true}}},
    {"ZQXFLAG AMBOS", {{"cliente", true}, {"fornecedor", true}}},
    {"ZQX FONE", {{"fone", "(31) 3333-4455"}, {"bairro", "CENTRO ZQX"}, {"uf", "MG"}}},
};

// Needs the data module open with its client table open. Posts one row at a time, so every client
// is in the working directory before the module is deleted in initTestCase.
void adicionaClientes() {
    // The table of the global data module, so the caller decides which backend's directory it is
    // on.
    tv::Table& cli = *dm->tblcli;
    for (const Cliente& c : kClientes) {
        cli.append();
        cli.field("nome").setValue(c.nome);
        for (const auto& [campo, valor] : c.campos)
            cli.field(campo).setValue(valor);
        cli.post();
    }
}

// The names of the rows the client table shows, sorted.
QStringList nomesMostrados() {
    // Walks the rows the table's current view shows, so a filter left on the table limits the
    // result.
    tv::Table& cli = *dm->tblcli;
    QStringList nomes;
    // Leaves the table's current row at the end; callers must not rely on where it was before.
    for (cli.first(); !cli.eof(); cli.next())
        nomes << cli.field("nome").text();
    // Sorted so the comparison does not depend on the order in which the backend returns the rows.
    nomes.sort();
    return nomes;
}

// A working directory of one backend with the data module open on it.
class Cadastro {
public:
    // Builds everything under a fresh temporary directory, so no case reads another run's files.
    explicit Cadastro(Backend backend) {
        work_ = dir_.path() + "/trabalho";
        if (backend == Backend::Local) {
            // SQLite: the demo working directory is made in place, with no server.
            tv::test::makeDemo(work_, false);
        } else {
            // The process id keeps the database name apart from that of another test process
            // running on the same server.
            pgName_ = "tvfiltro_" + QString::number(QCoreApplication::applicationPid());
            // Dropped before it is made, so a database already on the server under this name does
            // not make the creation fail.
            tv::test::pgAdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName_));
            // Generated data comes from the flags with a fixed seed, so each run starts from the
            // same clients before kClientes is added.
            tv::test::makeServerWorkDir(work_, pgName_, false,
                                        {"--cheques", "10", "--clients", "20", "--seed", "5"});
        }
    }
    // Only the server backend leaves something outside the temporary directory. QTemporaryDir
    // removes the directory itself when the members are destroyed, after this body.
    ~Cadastro() {
        if (!pgName_.isEmpty())
            tv::test::pgAdminExec(QString("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName_));
    }
    // The directory the data module must be made current in before it is created.
    const QString& workDir() const { return work_; }

private:
    // Owns the files of both the working directory and the demo data; it is removed when the
    // Cadastro goes.
    QTemporaryDir dir_;
    // pgName_ stays empty on SQLite, which is how the destructor knows there is no database to
    // drop.
    QString work_, pgName_;
};

// Finds a control by its object name. qFatal ends the whole run when the name is missing, so a
// renamed control fails loudly instead of crashing on a null pointer.
template <typename T> T* controle(QWidget* form, const char* name) {
    T* w = form->findChild<T*>(name);
    if (!w)
        qFatal("control %s is missing", name);
    return w;
}

} // namespace

// Each backend is set up once for the whole run. The cases switch the global data module between
// the backends instead of building a directory per case.
class TestFiltrocli : public QObject {
    Q_OBJECT

    std::map<Backend, std::unique_ptr<Cadastro>> cadastros_;
    // The reason a backend's setup threw in initTestCase. Only the cases on that backend fail with
    // it; the other backend still runs.
    std::map<Backend, QString> erros_;
    // The backend the global module is currently on. It is empty until the first switch, so the
    // first call always creates the module.
    std::optional<Backend> atual_;
    // The directory current when the run started, restored after setup and at the end.
    QString anterior_;

    // Puts the data module on the backend's working directory, its client table open and
    // unfiltered; false with the reason when that backend could not be made.
    bool usa(Backend backend, QString* why) {
        // A backend whose setup failed is never switched to: there is no working directory to
        // open.
        if (erros_.count(backend)) {
            *why = erros_[backend];
            return false;
        }
        // The module is rebuilt only when the backend changes. Cases on the same backend keep the
        // open table, and the rows other cases added or removed.
        if (atual_ != backend) {
            // The old module goes before the directory changes, so two modules are never alive at
            // once over the global pointer.
            delete dm;
            dm = nullptr;
            // Made current before the new module is created, so the module is created in that
            // backend's working directory.
            QDir::setCurrent(cadastros_.at(backend)->workDir());
            dm = new Tdm;
            dm->DataModuleCreate();
            dm->tblcli->open();
            atual_ = backend;
        }
        // Clears any view or filter the previous case left, even when the backend did not change.
        dm->tblcli->setView("", "", false);
        return true;
    }

    // A new form, shown and active, with the focus on its first edit.
    static QPointer<Tfrmfiltro> abre() {
        // Keyboard events reach only an active window. Failing to activate ends the run rather
        // than letting every key case fail in a confusing way.
        QPointer<Tfrmfiltro> f = new Tfrmfiltro;
        f->show();
        f->activateWindow();
        if (!QTest::qWaitForWindowActive(f))
            qFatal("the filter form did not become active");
        // Every case's typing and key presses start from the first edit, as the form shows it.
        controle<QLineEdit>(f, "edtnome")->setFocus();
        return f;
    }

    // Types into each named edit ("edit=text"), presses the function keys, then ALT+A.
    static QString aplica(const QStringList& digitacao, const QList<int>& teclas = {}) {
        // A filter the table refuses shows the error box: it is closed and its text returned.
        auto erro = std::make_shared<QString>();
        // Watches for a modal box for up to 3000 ms. The lambda holds its own copy of the shared
        // pointer, so the text it stores is still there when read after the form closes.
        const tv::test::ModalWatch caixa = tv::test::whenModal(
            [erro](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal))
                    *erro = box->text();
                modal->close();
            },
            3000);
        QPointer<Tfrmfiltro> f = abre();
        // Each entry is split at its first '=': "edtnome=d'avila" types "d'avila" into edtnome.
        // Later '=' characters are typed as text.
        for (const QString& d : digitacao) {
            const qsizetype eq = d.indexOf('=');
            auto* e = controle<QLineEdit>(f, qPrintable(d.left(eq)));
            // Focus is moved first, so the edit's own key handling (forced case, refused
            // characters) applies to the text.
            e->setFocus();
            tv::test::typeInto(e, d.mid(eq + 1));
        }
        // Function keys go to whichever widget has focus after typing: the last edit typed into,
        // or edtnome when nothing was typed.
        for (int k : teclas)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(k));
        // ALT+A is the accelerator of "&Aplicar".
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        // The QPointer turns null when the form is deleted, so this waits for the form to close
        // and go away after applying.
        const bool fechou = QTest::qWaitFor([&] { return f.isNull(); }, 2000);
        // Checked before the close: a refused filter is reported as the box's text whether or not
        // the form then closed.
        if (caixa->seen)
            return "<error box: " + *erro + ">";
        // The form is closed here so it does not stay on screen for the next case.
        if (!fechou) {
            f->close();
            return "<the form stayed open>";
        }
        // The filter text the form left on the table, which the data rows compare exactly.
        return dm->tblcli->filter();
    }

private slots:
    // Setup errors are caught per backend and kept in erros_. A server that cannot be reached then
    // fails only the PostgreSQL cases.
    void initTestCase() {
        anterior_ = QDir::currentPath();
        for (Backend backend : tv::test::kBackends) {
            try {
                cadastros_[backend] = std::make_unique<Cadastro>(backend);
                QDir::setCurrent(cadastros_[backend]->workDir());
                // A module made just to add kClientes; it is deleted below so usa later builds the
                // one the cases use.
                dm = new Tdm;
                dm->DataModuleCreate();
                dm->tblcli->open();
                adicionaClientes();
                delete dm;
                dm = nullptr;
            } catch (const std::exception& e) {
                erros_[backend] = QString::fromUtf8(e.what());
                // The module is deleted on failure too, so the global pointer is null and the next
                // backend starts clean.
                delete dm;
                dm = nullptr;
            }
        }
        // Restored because the loop leaves the last backend's directory current.
        QDir::setCurrent(anterior_);
    }

    // The module is deleted before the working directories, so nothing is left open on a directory
    // or database the Cadastro destructors remove.
    void cleanupTestCase() {
        delete dm;
        dm = nullptr;
        QDir::setCurrent(anterior_);
        cadastros_.clear();
    }

    // Every case starts on SQLite with the list unfiltered. Cases that take a backend column call
    // usa again to switch.
    void init() {
        QString why;
        QVERIFY2(usa(Backend::Local, &why), qPrintable(why));
    }

    // A client saved while the list is filtered by a word search is shown when its words match:
    // on SQLite the word index is written by the table's triggers after the row, so the list asks
    // the filter of the saved row once those have run.
    void aClientSavedUnderAWordSearchIsShown_data() {
        // shown says whether the saved name matches the word search, so the row should appear in
        // the filtered list.
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("shown");
        for (Backend backend : tv::test::kBackends) {
            QTest::addRow("%s matching", tv::test::backendName(backend))
                << backend << "ZQWPALAVRA NOVA" << true;
            QTest::addRow("%s not matching", tv::test::backendName(backend))
                << backend << "OUTRO NOME" << false;
        }
    }
    void aClientSavedUnderAWordSearchIsShown() {
        QFETCH(Backend, backend);
        QFETCH(QString, nome);
        QFETCH(bool, shown);
        QString why;
        QVERIFY2(usa(backend, &why), qPrintable(why));
        tv::Table& cli = *dm->tblcli;
        // A word search on names, with the list filtered by it before the row is added.
        cli.setView("", "(TEXTSEARCH('%ZQWPALAVRA%' IN nome))", true);
        const int before = cli.recordCount();
        cli.append();
        cli.field("nome").setValue(nome);
        cli.post();
        // The list count grows only when the new name matches the search: "ZQWPALAVRA NOVA" adds
        // one, "OUTRO NOME" adds none.
        QCOMPARE(cli.recordCount(), before + (shown ? 1 : 0));
        if (shown)
            QCOMPARE(cli.field("nome").text(), nome);
        // Re-running the query checks that the database's own answer agrees with the list kept
        // after the post.
        cli.refresh();
        QCOMPARE(cli.recordCount(), before + (shown ? 1 : 0));
        // Unfiltered first, so the row is found even when it did not match the search.
        cli.setView("", "", false);
        QVERIFY(cli.locate("nome", nome));
        cli.remove(); // the next case finds the list as it was
    }

    void looksAsDesigned() {
        QPointer<Tfrmfiltro> f = abre();
        QCOMPARE(f->windowTitle(), QString("Filtragem de Cadastros"));
        auto* memo = controle<QPlainTextEdit>(f, "Memo3");
        QCOMPARE(memo->toPlainText(), QString("Filtragem de Cliente / Fornecedor"));
        QVERIFY(!memo->isEnabled());
        QCOMPARE(controle<QPushButton>(f, "btaplica")->text(), QString("&Aplicar"));
        QCOMPARE(controle<QPushButton>(f, "btvolta")->text(), QString("ESC - Voltar"));
        QCOMPARE(controle<QPushButton>(f, "btlimpa")->text(), QString("&Limpar"));
        auto* rgcli = controle<tv::RadioGroup>(f, "rgcli");
        auto* rgforn = controle<tv::RadioGroup>(f, "rgforn");
        QCOMPARE(rgcli->title(), QString("Cadastro de Clientes"));
        QCOMPARE(rgcli->items(), QStringList({"F2 - Clientes", "F3 - Não clientes", "F5 - Todos"}));
        QCOMPARE(rgcli->itemIndex(), 2);
        QCOMPARE(rgforn->title(), QString("Cadastro de Fornecedores"));
        QCOMPARE(rgforn->items(), QStringList({"F6 - Fornecedores", "F7 - Não fornecedores", "F8 - Todos"}));
        QCOMPARE(rgforn->itemIndex(), 2);
        // Equal minimum and maximum sizes mean the form cannot be resized.
        QCOMPARE(f->minimumSize(), f->maximumSize());
        for (const QString& name : kEdits) {
            auto* e = controle<QLineEdit>(f, qPrintable(name));
            QVERIFY2(e->text().isEmpty(), qPrintable(name));
            QCOMPARE(e->maxLength(), 32767); // no limit of its own
        }
        f->close();
    }

    void filterTextOfEachField_data() {
        QTest::addColumn<QStringList>("digitacao");
        QTest::addColumn<QString>("esperado");
        // The filter always starts with "codigo>0 " and its trailing space. Each clause adds " and
        // ...", hence the double space in every row below.
        QTest::newRow("nothing") << QStringList() << "codigo>0 ";
        // The edit forces upper case, so "maria" becomes a prefix match on 'MARIA%'.
        QTest::newRow("nome") << QStringList{"edtnome=maria"} << "codigo>0  and nome like 'MARIA%'";
        QTest::newRow("fantasia") << QStringList{"edtfantasia=bar"} << "codigo>0  and fantasia like 'BAR%'";
        QTest::newRow("bairro") << QStringList{"edtbairro=centro"} << "codigo>0  and bairro like 'CENTRO%'";
        QTest::newRow("cidade") << QStringList{"edtcidade=belo"} << "codigo>0  and cidade like 'BELO%'";
        QTest::newRow("uf") << QStringList{"edtuf=mg"} << "codigo>0  and uf like 'MG%'";
        // The email edit forces lower case: "Gmail" is held as "gmail" and searched anywhere in
        // the field.
        QTest::newRow("email") << QStringList{"edtemail=Gmail"} << "codigo>0  and email like '%gmail%'";
        QTest::newRow("fone") << QStringList{"edtfone=3333"} << "codigo>0  and fone like '%3333%'";
        // Profession is lower-cased like email, but matched as a prefix.
        QTest::newRow("profissao") << QStringList{"edtprofissao=Médico"}
                                   << "codigo>0  and profissao like 'médico%'";
        QTest::newRow("contato") << QStringList{"edtcontato=JOSÉ"} << "codigo>0  and contato like '%josé%'";
        // Notes are matched anywhere, with upper() on the column, so a notes field stored in any
        // case matches the upper-cased typing.
        QTest::newRow("obs") << QStringList{"edtobs=ação"} << "codigo>0  and upper(obs) like '%AÇÃO%'";
        QTest::newRow("busca") << QStringList{"edtbusca=rua"}
                               << "codigo>0  and " + kTodosOsCampos + " like '%RUA%'";
        // An apostrophe is doubled inside the SQL literal: d'avila becomes 'D''AVILA%'.
        QTest::newRow("apostrophe") << QStringList{"edtnome=d'avila"}
                                    << "codigo>0  and nome like 'D''AVILA%'";
        QTest::newRow("two apostrophes")
            << QStringList{"edtobs='x'"} << "codigo>0  and upper(obs) like '%''X''%'";
        // A wildcard typed is a character searched for, not a wildcard.
        QTest::newRow("wildcards") << QStringList{"edtnome=50%_"}
                                   << "codigo>0  and nome like '50\\%\\_%' escape '\\'";
        // A typed backslash is doubled, because it is now the escape character.
        QTest::newRow("backslash") << QStringList{"edtfone=1\\2"}
                                   << "codigo>0  and fone like '%1\\\\2%' escape '\\'";
        // The clauses follow a fixed order, not the order of the edits on the form.
        QTest::newRow("every edit")
            << QStringList{"edtnome=n",    "edtfantasia=f", "edtbairro=b", "edtcidade=c",
                           "edtuf=u",      "edtemail=e",    "edtfone=1",   "edtprofissao=p",
                           "edtcontato=k", "edtobs=o",      "edtbusca=s"}
            << "codigo>0  and fantasia like 'F%' and nome like 'N%' and contato like '%k%' and bairro like "
               "'B%' and cidade like 'C%' and uf like 'U%' and email like '%e%' and profissao like 'p%' and "
               "fone like '%1%' and upper(obs) like '%O%' and " +
                   kTodosOsCampos + " like '%S%'";
    }
    void filterTextOfEachField() {
        QFETCH(QStringList, digitacao);
        QFETCH(QString, esperado);
        QCOMPARE(aplica(digitacao), esperado);
        QVERIFY(dm->tblcli->filtered());
    }

    void functionKeysChooseTheFlags_data() {
        QTest::addColumn<QList<int>>("teclas");
        QTest::addColumn<QString>("esperado");
        QTest::addColumn<int>("rgcli");
        QTest::addColumn<int>("rgforn");
        QTest::newRow("F2") << QList<int>{Qt::Key_F2} << "codigo>0  and cliente=true" << 0 << 2;
        QTest::newRow("F3") << QList<int>{Qt::Key_F3} << "codigo>0  and cliente=false" << 1 << 2;
        QTest::newRow("F3 F5") << QList<int>{Qt::Key_F3, Qt::Key_F5} << "codigo>0 " << 2 << 2;
        QTest::newRow("F6") << QList<int>{Qt::Key_F6} << "codigo>0  and fornecedor=true" << 2 << 0;
        QTest::newRow("F7") << QList<int>{Qt::Key_F7} << "codigo>0  and fornecedor=false" << 2 << 1;
        QTest::newRow("F6 F8") << QList<int>{Qt::Key_F6, Qt::Key_F8} << "codigo>0 " << 2 << 2;
        // Both groups chosen: the cliente clause comes before the fornecedor clause whatever the
        // key order.
        QTest::newRow("F6 F3") << QList<int>{Qt::Key_F6, Qt::Key_F3}
                               << "codigo>0  and cliente=false and fornecedor=true" << 1 << 0;
    }
    void functionKeysChooseTheFlags() {
        QFETCH(QList<int>, teclas);
        QFETCH(QString, esperado);
        QFETCH(int, rgcli);
        QFETCH(int, rgforn);
        QPointer<Tfrmfiltro> f = abre();
        // An edit with no case of its own in the filter, to show the keys work from any edit.
        auto* edit = controle<QLineEdit>(f, "edtcidade");
        edit->setFocus();
        for (int k : teclas)
            QTest::keyClick(edit, Qt::Key(k));
        QCOMPARE(controle<tv::RadioGroup>(f, "rgcli")->itemIndex(), rgcli);
        QCOMPARE(controle<tv::RadioGroup>(f, "rgforn")->itemIndex(), rgforn);
        QCOMPARE(QApplication::focusWidget(), edit); // the keys only choose
        // The buttons take the keys too.
        auto* aplicar = controle<QPushButton>(f, "btaplica");
        aplicar->setFocus();
        QTest::keyClick(aplicar, Qt::Key_F5);
        QTest::keyClick(aplicar, Qt::Key_F8);
        QCOMPARE(controle<tv::RadioGroup>(f, "rgcli")->itemIndex(), 2);
        edit->setFocus();
        // The keys are pressed again so the filter applied below reflects teclas.
        for (int k : teclas)
            QTest::keyClick(edit, Qt::Key(k));
        // Applied by mouse this time, rather than by ALT+A as aplica does.
        QTest::mouseClick(aplicar, Qt::LeftButton);
        QTRY_VERIFY(f.isNull());
        QCOMPARE(dm->tblcli->filter(), esperado);
        QVERIFY(dm->tblcli->filtered());
    }

    void lettersAreForcedAndSomeCharactersRefused_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("texto");
        for (const QString& e : kEdits) {
            // The three edits matched in lower case force lower case; every other edit forces
            // upper case.
            const bool lower = e == "edtemail" || e == "edtprofissao" || e == "edtcontato";
            // The double quote is refused and the apostrophe kept: "Sã\"o d'Ávila" ends as "SÃO
            // D'ÁVILA" or "são d'ávila".
            QTest::newRow(qPrintable(e)) << e << "Sã\"o d'Ávila" << (lower ? "são d'ávila" : "SÃO D'ÁVILA");
        }
    }
    void lettersAreForcedAndSomeCharactersRefused() {
        QFETCH(QString, edit);
        QFETCH(QString, digitado);
        QFETCH(QString, texto);
        QPointer<Tfrmfiltro> f = abre();
        auto* e = controle<QLineEdit>(f, qPrintable(edit));
        e->setFocus();
        tv::test::typeInto(e, digitado);
        // ENTER moves on and types nothing; ESC, sent as a character alone, types nothing either.
        QTest::sendKeyEvent(QTest::Press, e, Qt::Key_unknown, QString(QChar(27)), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, e, Qt::Key_unknown, QString(QChar(27)), Qt::NoModifier);
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(e->text(), texto);
        // ENTER moved the focus off the edit.
        QVERIFY(QApplication::focusWidget() != e);
        f->close();
    }

    void enterAndArrowsWalkTheTabOrder() {
        QPointer<Tfrmfiltro> f = abre();
        QList<QWidget*> ordem;
        for (const QString& e : kEdits)
            ordem << controle<QLineEdit>(f, qPrintable(e));
        ordem << controle<QPushButton>(f, "btaplica") << controle<QPushButton>(f, "btvolta");
        // Odd steps press ENTER and even steps press DOWN, so both keys are shown moving forward.
        // Eleven edits and two buttons make twelve moves, ending on "ESC - Voltar".
        for (int i = 1; i < ordem.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Return : Qt::Key_Down);
            QCOMPARE(QApplication::focusWidget(), ordem[i]);
        }
        // ENTER on "&Aplicar" moved on instead of applying.
        QVERIFY(!f.isNull());
        QVERIFY(!dm->tblcli->filtered());
        auto* limpar = controle<QPushButton>(f, "btlimpa");
        limpar->setFocus();
        // UP from "&Limpar" lands on "ESC - Voltar", so Limpar comes right after Voltar in the
        // order.
        QTest::keyClick(limpar, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), ordem.last());
        limpar->setFocus();
        QTest::keyClick(limpar, Qt::Key_Down); // the disabled memo is passed over
        QCOMPARE(QApplication::focusWidget(), controle<tv::RadioGroup>(f, "rgcli")->button(2));
        // UP from the first edit wraps around to the last control.
        ordem.first()->setFocus();
        QTest::keyClick(ordem.first(), Qt::Key_Up);
        // The wrap lands on rgforn's checked item, the last control in the order.
        QCOMPARE(QApplication::focusWidget(), controle<tv::RadioGroup>(f, "rgforn")->button(2));
        f->close();
    }

    void theFocusedEditIsPaintedInTheWindowColour() {
        QPointer<Tfrmfiltro> f = abre();
        auto* nome = controle<QLineEdit>(f, "edtnome");
        auto* fantasia = controle<QLineEdit>(f, "edtfantasia");
        // The edit with focus takes the window colour and the others the inactive border colour.
        // ENTER moves the focus and the colours swap with it.
        QCOMPARE(nome->palette().color(QPalette::Base), tv::windowColor());
        QCOMPARE(fantasia->palette().color(QPalette::Base), tv::inactiveBorderColor());
        QTest::keyClick(nome, Qt::Key_Return);
        QCOMPARE(nome->palette().color(QPalette::Base), tv::inactiveBorderColor());
        QCOMPARE(fantasia->palette().color(QPalette::Base), tv::windowColor());
        f->close();
    }

    void escapeKeepsThePreviousFilter_data() {
        QTest::addColumn<QString>("origem");
        // ESC from an edit, from each button, and a click on "ESC - Voltar" must all leave the
        // previous filter.
        QTest::newRow("edit") << "edtbusca";
        QTest::newRow("aplicar") << "btaplica";
        QTest::newRow("limpar") << "btlimpa";
        QTest::newRow("voltar clicked") << "btvolta";
    }
    void escapeKeepsThePreviousFilter() {
        QFETCH(QString, origem);
        tv::Table& cli = *dm->tblcli;
        // The filter that must survive. The typed "zqx" and F3 would replace it if they were
        // applied.
        cli.setView("", "codigo<5", true);
        const int antes = cli.recordCount();
        QPointer<Tfrmfiltro> f = abre();
        tv::test::typeInto(controle<QLineEdit>(f, "edtnome"), "zqx");
        QTest::keyClick(controle<QLineEdit>(f, "edtnome"), Qt::Key_F3);
        auto* w = controle<QWidget>(f, qPrintable(origem));
        w->setFocus();
        // The Voltar row clicks, the others press ESC where the focus is.
        if (origem == "btvolta")
            QTest::mouseClick(w, Qt::LeftButton);
        else
            QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(f.isNull());
        QCOMPARE(cli.filter(), QString("codigo<5"));
        QVERIFY(cli.filtered());
        // Same row count: the table was not re-queried with another filter.
        QCOMPARE(cli.recordCount(), antes);
    }

    // "ESC - Voltar" takes ENTER and SPACE as a press and ESC as the form's own: both leave the
    // filter as it was.
    void voltarTakesTheButtonKeys_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("ENTER") << int(Qt::Key_Return);
        QTest::newRow("SPACE") << int(Qt::Key_Space);
        QTest::newRow("ESC") << int(Qt::Key_Escape);
    }
    void voltarTakesTheButtonKeys() {
        QFETCH(int, key);
        tv::Table& cli = *dm->tblcli;
        cli.setView("", "codigo<5", true);
        QPointer<Tfrmfiltro> f = abre();
        tv::test::typeInto(controle<QLineEdit>(f, "edtnome"), "zqx");
        // ENTER walks from the last edit over "&Aplicar" to "ESC - Voltar".
        auto* busca = controle<QLineEdit>(f, "edtbusca");
        busca->setFocus();
        // ENTER from the last edit reaches "&Aplicar"; ENTER on it moves on instead of applying.
        QTest::keyClick(busca, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        auto* voltar = controle<QPushButton>(f, "btvolta");
        QCOMPARE(QApplication::focusWidget(), voltar);
        QTest::keyClick(voltar, Qt::Key(key));
        QTRY_VERIFY(f.isNull());
        QCOMPARE(cli.filter(), QString("codigo<5"));
        QVERIFY(cli.filtered());
    }

    void escapeInTheRadioGroupDoesNothing() {
        QPointer<Tfrmfiltro> f = abre();
        QWidget* item = controle<tv::RadioGroup>(f, "rgcli")->button(2);
        item->setFocus();
        // Whatever the radio group does with ESC, it does not reach the form.
        QTest::keyClick(item, Qt::Key_Escape);
        // Gives a queued close time to happen before the form is checked.
        QTest::qWait(20);
        // Still open and visible, so ESC neither deleted nor hid it.
        QVERIFY(!f.isNull());
        QVERIFY(f->isVisible());
        f->close();
    }

    void limparRemovesTheFilter() {
        tv::Table& cli = *dm->tblcli;
        cli.setView("", "", false);
        const int todos = cli.recordCount();
        // A filter that visibly hides rows, so the recount below shows it really went away.
        cli.setView("", "nome like 'ZQX%'", true);
        QVERIFY(cli.recordCount() < todos);
        QPointer<Tfrmfiltro> f = abre();
        tv::test::typeInto(controle<QLineEdit>(f, "edtnome"), "maria");
        // ALT+L is the accelerator of "&Limpar". It clears the filter even though "maria" was
        // typed.
        QTest::keyClick(controle<QLineEdit>(f, "edtnome"), Qt::Key_L, Qt::AltModifier);
        QTRY_VERIFY(f.isNull());
        QCOMPARE(cli.filter(), QString());
        QVERIFY(!cli.filtered());
        QCOMPARE(cli.recordCount(), todos);
    }

    void applyingReplacesAnyFilter() {
        tv::Table& cli = *dm->tblcli;
        cli.setView("", "TEXTSEARCH('ZQX' IN nome)", true);
        // Applying with nothing typed replaces the word search with the bare "codigo>0 ".
        QCOMPARE(aplica({}), QString("codigo>0 "));
        QVERIFY(cli.filtered());
        cli.setView("", "", false);
        const int todos = cli.recordCount();
        // The recount shows the bare filter hides no row.
        cli.setView("", "codigo>0 ", true);
        QCOMPARE(cli.recordCount(), todos); // every client has a positive number
    }

    void worksAsAModalWindow() {
        // The search window's way: new, exec, and the form is gone when exec returns.
        const tv::test::ModalWatch watch = tv::test::whenModal([](QWidget* modal) {
            // The watch types into the modal form and applies it, because exec blocks this thread
            // until the form closes.
            tv::test::typeText(modal, "d'avila");
            tv::test::pressKey(modal, Qt::Key_A, Qt::AltModifier);
        });
        QPointer<Tfrmfiltro> f = new Tfrmfiltro;
        f->exec();
        QTRY_VERIFY(f.isNull());
        QVERIFY(watch->seen);
        QVERIFY(!watch->leftOpen);
        // Only the first client matches: "DAVILA ZQX" has no apostrophe, so it fails the
        // 'D''AVILA%' prefix.
        QCOMPARE(dm->tblcli->filter(), QString("codigo>0  and nome like 'D''AVILA%'"));
        QCOMPARE(nomesMostrados(), QStringList{"D'AVILA ZQX COMERCIO"});
    }

    void selectsTheSameRowsOnEachBackend_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QStringList>("digitacao");
        QTest::addColumn<QList<int>>("teclas");
        QTest::addColumn<QStringList>("nomes");
        for (Backend b : tv::test::kBackends) {
            // Prefix match keeps the apostrophe, so only "D'AVILA ZQX COMERCIO" matches.
            QTest::addRow("%s apostrophe", backendName(b))
                << b << QStringList{"edtnome=d'avila"} << QList<int>{} << QStringList{"D'AVILA ZQX COMERCIO"};
            // "'AVILA ZQX" is found inside the joined fields of the name that has the apostrophe,
            // and nowhere in "DAVILA ZQX".
            QTest::addRow("%s apostrophe anywhere", backendName(b))
                << b << QStringList{"edtbusca='avila zqx"} << QList<int>{}
                << QStringList{"D'AVILA ZQX COMERCIO"};
            // The stored notes are in lower case with accents. The row is found only if the
            // database's upper() turns "ação" into "AÇÃO", as the typed text was turned.
            QTest::addRow("%s notes in upper case with accents", backendName(b))
                << b << QStringList{"edtobs=ação judicial"} << QList<int>{}
                << QStringList{"ZQX NOTAS ACENTO"};
            // "À VISTA" matches both notes rows, one stored in lower case and one in upper; the
            // name prefix keeps the generated clients out.
            QTest::addRow("%s notes accent both", backendName(b))
                << b << QStringList{"edtobs=à vista", "edtnome=zqx notas"} << QList<int>{}
                << QStringList{"ZQX NOTAS ACENTO", "ZQX NOTAS OUTRA"};
            // Found only if the null trade name joins as empty text rather than making the whole
            // join null.
            QTest::addRow("%s null trade name joins as empty", backendName(b))
                << b << QStringList{"edtbusca=zqxjunta nulawqcontato"} << QList<int>{}
                << QStringList{"ZQXJUNTA NULA"};
            // "zqx" alone matches many rows; the notes clause narrows them to the one with
            // "judicial".
            QTest::addRow("%s busca and notes both restrict", backendName(b))
                << b << QStringList{"edtbusca=zqx", "edtobs=judicial"} << QList<int>{}
                << QStringList{"ZQX NOTAS ACENTO"};
            // The typed "ZQXJOÃO" is forced to "zqxjoão" and compared without upper(), so the
            // upper-case row is left out.
            QTest::addRow("%s contact in lower case", backendName(b))
                << b << QStringList{"edtcontato=ZQXJOÃO"} << QList<int>{}
                << QStringList{"ZQX CONTATO MINUSCULO"};
            QTest::addRow("%s profession in lower case", backendName(b))
                << b << QStringList{"edtprofissao=zqxméd"} << QList<int>{}
                << QStringList{"ZQX CONTATO MINUSCULO"};
            // Both "ZQXJUNTA" rows match the name prefix; 'F%' on the trade name drops the one
            // whose trade name is null.
            QTest::addRow("%s name and trade name both restrict", backendName(b))
                << b << QStringList{"edtnome=zqxjunta", "edtfantasia=f"} << QList<int>{}
                << QStringList{"ZQXJUNTA CHEIA"};
            // "AVILA" does not start any name, so the prefix match returns no row.
            QTest::addRow("%s name prefix only", backendName(b))
                << b << QStringList{"edtnome=avila"} << QList<int>{} << QStringList{};
            // Telephone is matched anywhere ("3333-44" inside "(31) 3333-4455"), while
            // neighbourhood and state are prefixes.
            QTest::addRow("%s telephone anywhere", backendName(b))
                << b << QStringList{"edtfone=3333-44", "edtbairro=centro z", "edtuf=m"} << QList<int>{}
                << QStringList{"ZQX FONE"};
            // Of the three flag rows only "ZQXFLAG FORNECEDOR" has cliente false.
            QTest::addRow("%s not clients", backendName(b))
                << b << QStringList{"edtnome=zqxflag"} << QList<int>{Qt::Key_F3}
                << QStringList{"ZQXFLAG FORNECEDOR"};
            QTest::addRow("%s suppliers", backendName(b))
                << b << QStringList{"edtnome=zqxflag"} << QList<int>{Qt::Key_F6}
                << QStringList{"ZQXFLAG AMBOS", "ZQXFLAG FORNECEDOR"};
            // cliente true and fornecedor false leave only "ZQXFLAG CLIENTE".
            QTest::addRow("%s clients not suppliers", backendName(b))
                << b << QStringList{"edtnome=zqxflag"} << QList<int>{Qt::Key_F2, Qt::Key_F7}
                << QStringList{"ZQXFLAG CLIENTE"};
        }
    }
    void selectsTheSameRowsOnEachBackend() {
        QFETCH(Backend, backend);
        QFETCH(QStringList, digitacao);
        QFETCH(QList<int>, teclas);
        QFETCH(QStringList, nomes);
        QString why;
        QVERIFY2(usa(backend, &why), qPrintable(why));
        const QString filtro = aplica(digitacao, teclas);
        // The filter text differs per row, so only its fixed start is checked before the rows are
        // compared.
        QVERIFY2(filtro.startsWith("codigo>0 "), qPrintable(filtro));
        QVERIFY(dm->tblcli->filtered());
        QCOMPARE(nomesMostrados(), nomes);
    }
};

int main(int argc, char** argv) {
    // The program's own application class, so the form runs under it rather than under the plain
    // QTest main.
    TarvolinApplication app(argc, argv);
    // Without this, closing the last form would quit the application's event loop while the run
    // still has cases to go.
    app.setQuitOnLastWindowClosed(false);
    TestFiltrocli test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_filtrocli.moc"
