// The client edit form worked with real keys on the demo register.
#include "access/tarvolinapp.h"
#include "app/udm.h"
#include "clients/clientregister.h"
#include "clients/ubuscacli.h"
#include "clients/ucadcli.h"
#include "platform/dberror.h"
#include "platform/sqldialect.h"
#include "platform/widgets/formconventions.h"
#include "tests/common/connectionloss.h"
#include "tests/common/demodata.h"
#include "tests/common/diskfull.h"
#include "tests/common/failurebox.h"
#include "tests/common/modal.h"
#include "tests/common/otherworkstation.h"
#include "tests/common/testsupport.h"
#include "ui_ucadcli.h"
#include "util/ufuncoes.h"

#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using tv::test::Backend;

class TestCadcli : public QObject {
    Q_OBJECT

    std::unique_ptr<tv::test::DemoData> demo_;
    std::unique_ptr<Tfrmcadcli> form_;

    Ui::Tfrmcadcli& ui() { return *form_->ui(); }

    // Opens the form as the search window does, on tblcli's current client or for a new one.
    void open(bool novo, qint64 codigo = 0) {
        tv::Table& t = *dm->tblcli;
        t.close();
        t.setView("", QString(), false);
        t.open();
        if (codigo)
            QVERIFY(t.findKey({codigo}));
        form_ = std::make_unique<Tfrmcadcli>();
        form_->novo = novo;
        form_->show();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }
    // A demo on `backend` for one case; the other cases work on the usual demo directory, made
    // again when the guard returned goes.
    [[nodiscard]] auto demoOn(Backend backend) {
        form_.reset();
        demo_.reset();
        auto usual = qScopeGuard([this] {
            form_.reset();
            demo_.reset();
            demo_ = std::make_unique<tv::test::DemoData>();
        });
        demo_ = std::make_unique<tv::test::DemoData>(false, backend);
        return usual;
    }
    QString stored(qint64 codigo, const char* field) { return storedValue(codigo, field).toString(); }
    QVariant storedValue(qint64 codigo, const char* field) {
        return dm->dbdados.selectValue(QString("SELECT %1 FROM cliente WHERE codigo = ?").arg(field),
                                       {codigo});
    }
    // ENTER from edit to edit, as the user walks the form, until the focus reaches `edit`.
    bool walkTo(const QWidget* edit) {
        for (int i = 0; i < 30 && QApplication::focusWidget() != edit; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return QApplication::focusWidget() == edit;
    }

private slots:
    void initTestCase() { QVERIFY_THROWS_NO_EXCEPTION(demo_ = std::make_unique<tv::test::DemoData>()); }
    void cleanupTestCase() {
        form_.reset();
        demo_.reset();
    }

    void newClientGetsItsNumberAndIdentifier() {
        open(true);
        QCOMPARE(QApplication::focusWidget(), ui().edtnome);
        QTest::keyClicks(ui().edtnome, "joana d'arc\"");
        QTest::keyClick(ui().edtnome, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), ui().edtfantasia);
        // Leaving any edit gives a new client today's registration date.
        QCOMPARE(tv::maskText(ui().edtdtcad), QDate::currentDate().toString("dd/MM/yyyy"));
        ui().edtlimite->setFocus();
        QTest::keyClicks(ui().edtlimite, "1500.5x");
        QCOMPARE(ui().edtlimite->text(), QString("1500,5"));
        QTest::keyClick(ui().edtlimite, Qt::Key_Return);
        QCOMPARE(ui().edtlimite->text(), QString("      1.500,50"));
        QVERIFY(ui().cblimite->isChecked());
        ui().edtdtnascim->setText("31/02/2000");
        ui().edtpai->setFocus(); // leaving an edit checks the dates
        ui().edtnome->setFocus();
        QCOMPARE(tv::maskText(ui().edtdtnascim), QString("  /  /    "));
        const qint64 expected = dm->tblcli->lastAutoIncValue() + 1;
        QTest::keyClick(form_.get(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!form_->isVisible());
        QCOMPARE(form_->result(), int(QDialog::Accepted));
        tv::Table& t = *dm->tblcli;
        QCOMPARE(t.field("codigo").asInteger(), expected);
        QCOMPARE(t.field("nome").text(), QString("JOANA D'ARC"));
        QCOMPARE(t.field("id").text(), ClientRegister::identifier(expected));
        QCOMPARE(stored(expected, "limite").toDouble(), 1500.5);
        QVERIFY(
            dm->dbdados.selectValue("SELECT dtnascim FROM cliente WHERE codigo = ?", {expected}).isNull());
        QCOMPARE(t.field("limitar").text(), QString("True"));
        QVERIFY(!dm->dbdados.inTransaction());
    }

    // Two workstations change one client. The later save is refused while the client holds the
    // other's change, names the client and offers to read it again; read again, both changes are
    // kept. A save writes only what the user changed: flags the other software left empty stay
    // empty.
    void twoWorkstationsChangeOneClient_data() { tv::test::addBackends(); }
    void twoWorkstationsChangeOneClient() {
        QFETCH(Backend, backend);
        const auto usual = demoOn(backend);
        dm->dbdados.exec("UPDATE cliente SET cliente = NULL, fornecedor = NULL WHERE codigo = 5");
        const QString email = stored(5, "email");
        open(false, 5);
        QCOMPARE(ui().edtnome->text(), QString("MERCEARIA CASTRO LTDA"));
        tv::test::OtherWorkstation other;
        other.db().exec("UPDATE cliente SET fone = '3232-0000' WHERE codigo = 5");

        QVERIFY(walkTo(ui().edtemail));
        QTest::keyClicks(ui().edtemail, "compras@mercearia.com.br");
        auto refused = tv::test::answerNextModal(Qt::Key_2);
        QTest::keyClick(form_.get(), Qt::Key_S, Qt::AltModifier);
        const QString message =
            "O cadastro de MERCEARIA CASTRO LTDA (código 5) foi alterado por outra estação "
            "depois de aberto aqui: a alteração não foi gravada.\nCarregar o cadastro como "
            "está gravado agora, descartando o que foi digitado ?!";
        QTRY_VERIFY(refused->seen); // the mnemonic clicks the button a moment later
        QCOMPARE(refused->text, message);
        QVERIFY(form_->isVisible());
        QCOMPARE(ui().edtemail->text(), QString("compras@mercearia.com.br")); // as typed
        QCOMPARE(stored(5, "fone"), QString("3232-0000"));
        QCOMPARE(stored(5, "email"), email);
        QVERIFY(!dm->dbdados.inTransaction());

        // The offscreen platform has no window manager to give the form the keyboard back.
        const auto backToTheForm = [this] {
            form_->activateWindow();
            return QTest::qWaitForWindowActive(form_.get());
        };
        QVERIFY(backToTheForm());
        auto reload = tv::test::answerNextModal(Qt::Key_1);
        QTest::keyClick(form_.get(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(reload->seen);
        QCOMPARE(reload->text, message);
        QVERIFY(form_->isVisible());
        QCOMPARE(ui().edtfone->text(), QString("3232-0000"));
        QCOMPARE(ui().edtemail->text(), email);
        QVERIFY(backToTheForm());
        QCOMPARE(QApplication::focusWidget(), ui().edtnome);
        QVERIFY(walkTo(ui().edtemail));
        QTest::keyClicks(ui().edtemail, "compras@mercearia.com.br");
        QTest::keyClick(form_.get(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!form_->isVisible());
        QCOMPARE(form_->result(), int(QDialog::Accepted));
        QCOMPARE(stored(5, "fone"), QString("3232-0000"));
        QCOMPARE(stored(5, "email"), QString("compras@mercearia.com.br"));
        QVERIFY(storedValue(5, "cliente").isNull());
        QVERIFY(storedValue(5, "fornecedor").isNull());
        QCOMPARE(dm->tblcli->field("codigo").asInteger(), qint64(5)); // the saved client is current
    }

    // A client saved while the search's index of words cannot take it (the SQLite file full; the
    // server's connection lost in the middle of the save) is not saved at all: the clients and their
    // words agree as they were, the reason is shown and the form keeps what was typed. Once the
    // cause is gone, the same save works and the word search finds the client.
    void aClientWhoseWordsCannotBeIndexedIsNotSaved_data() {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("failure");
        QTest::newRow("sqlite disk full") << Backend::Local << "disk full";
        QTest::newRow("postgres connection lost") << Backend::Server << "connection lost";
    }
    void aClientWhoseWordsCannotBeIndexedIsNotSaved() {
        QFETCH(Backend, backend);
        QFETCH(QString, failure);
        const auto usual = demoOn(backend);
        tv::test::OtherWorkstation other;
        std::unique_ptr<tv::test::ConnectionLossOnInsert> loss;
        std::unique_ptr<tv::test::DiskFull> full;
        QString why; // what the message must say of the cause
        if (failure == "disk full") {
            // The first save that needs one more page does not fit. The client's row and its words
            // are written by one statement (the table's trigger writes the words), most of it words.
            full = std::make_unique<tv::test::DiskFull>(dm->dbdados);
            why = tv::faultText(tv::DbFault::DiskFull);
        } else {
            loss = std::make_unique<tv::test::ConnectionLossOnInsert>(other.db(), "cliente", 1);
            why = tv::faultText(tv::DbFault::ConnectionLost);
        }
        // The clients and, on SQLite, the clients its table of words holds; the server keeps its
        // indexes in step with the table by itself.
        const QString words = tv::wordIndexName("cliente");
        const auto stored = [&] {
            QList<QList<QVariantList>> both{other.db().select("SELECT * FROM cliente ORDER BY codigo")};
            if (backend == Backend::Local)
                both << other.db().select("SELECT rowid, * FROM " + words + " ORDER BY rowid");
            return both;
        };
        const auto agree = [&] {
            return backend == Backend::Server ||
                   other.db().select("SELECT codigo FROM cliente ORDER BY codigo") ==
                       other.db().select("SELECT rowid FROM " + words + " ORDER BY rowid");
        };

        QString message, nome;
        QList<QList<QVariantList>> before;
        for (int i = 1; i <= 300 && message.isEmpty(); ++i) {
            nome = QString("CLIENTE %1 QUIXABEIRA").arg(i, 3, 10, QChar('0'));
            open(true);
            QTest::keyClicks(ui().edtnome, nome);
            before = stored();
            // A lost connection is said in the system's box, other failures in the error box.
            auto box = tv::test::whenModal(
                [&message](QWidget* modal) { message = tv::test::readFailureBox(modal); });
            QTest::keyClick(form_.get(), Qt::Key_S, Qt::AltModifier);
            QTRY_VERIFY(!form_->isVisible() || box->seen); // the mnemonic clicks the button a moment later
            QVERIFY(!box->leftOpen);
        }
        QVERIFY2(message.startsWith("O cadastro não foi gravado."), qPrintable(message));
        QVERIFY2(message.contains(why), qPrintable(message));
        QCOMPARE(stored(), before);
        QVERIFY(agree());
        QVERIFY(form_->isVisible());
        QCOMPARE(ui().edtnome->text(), nome);
        QCOMPARE(other.db().selectValue("SELECT count(*) FROM cliente WHERE nome = ?", {nome}).toInt(), 0);

        // The cause gone, the same save.
        full.reset();
        loss.reset();
        if (backend == Backend::Local) // the words' own check of its index against its texts
            other.db().exec("INSERT INTO " + words + " (" + words + ") VALUES ('integrity-check')");
        form_->activateWindow(); // the offscreen platform gives the form the keyboard back only so
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QTest::keyClick(form_.get(), Qt::Key_S, Qt::AltModifier);
        QTRY_VERIFY(!form_->isVisible());
        QCOMPARE(form_->result(), int(QDialog::Accepted));
        QCOMPARE(other.db().selectValue("SELECT count(*) FROM cliente WHERE nome = ?", {nome}).toInt(), 1);
        QVERIFY(agree());

        // The word search finds every client saved, the last one too.
        tv::Table& t = *dm->tblcli;
        t.setView(t.indexName(), Tfrmbuscacli::filtroPalavras("QUIXAB"), true);
        QStringList found;
        for (t.first(); !t.eof(); t.next())
            found << t.field("nome").text().trimmed();
        found.sort();
        QStringList saved;
        for (const QVariantList& r :
             other.db().select("SELECT nome FROM cliente WHERE nome LIKE '%QUIXAB%' ORDER BY nome"))
            saved << r.first().toString().trimmed();
        QVERIFY(saved.contains(nome));
        QCOMPARE(found, saved);
    }

    void identifierRule() {
        QCOMPARE(ClientRegister::identifier(42), QString("500000000042") + digitoean("500000000042"));
        QCOMPARE(ClientRegister::identifier(42).size(), 13);
    }

    void changingFillsAMissingIdentifierOnly() {
        dm->dbdados.exec("UPDATE cliente SET id = NULL WHERE codigo = 2");
        open(false, 2);
        QCOMPARE(ui().edtcodigo->text(), QString("2"));
        QCOMPARE(ui().edtnome->text(), QString("LEONARDO RENATO DE SANTANA BRITO"));
        ui().edtfone->setText("3333-4444");
        QTest::mouseClick(ui().btsalva, Qt::LeftButton);
        QCOMPARE(stored(2, "id"), ClientRegister::identifier(2));
        QCOMPARE(stored(2, "fone"), QString("3333-4444"));

        const QString before = stored(3, "id");
        open(false, 3);
        QCOMPARE(ui().edtlimite->text(), QString("4500")); // the plain number until first left
        QVERIFY(ui().cblimite->isChecked());
        QTest::mouseClick(ui().btsalva, Qt::LeftButton);
        QCOMPARE(stored(3, "id"), before);
    }

    void escapeSavesNothing() {
        open(false, 1);
        const QString name = stored(1, "nome");
        ui().edtnome->setText("OUTRO NOME");
        QTest::keyClick(ui().edtbairro, Qt::Key_Escape);
        QVERIFY(!form_->isVisible());
        QCOMPARE(form_->result(), int(QDialog::Rejected));
        QCOMPARE(stored(1, "nome"), name);
    }

    // The notes take ENTER as a new line; ESC there does nothing and TAB moves on.
    void notesKeepEscapeAndTab() {
        open(false, 1);
        const QString obs = stored(1, "obs");
        ui().edtobs->setFocus();
        ui().edtobs->moveCursor(QTextCursor::End);
        QTest::keyClicks(ui().edtobs, "linha");
        QTest::keyClick(ui().edtobs, Qt::Key_Return);
        QTest::keyClick(ui().edtobs, Qt::Key_Escape);
        QVERIFY(form_->isVisible());
        QCOMPARE(QApplication::focusWidget(), ui().edtobs);
        QTest::keyClick(ui().edtobs, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ui().cbcliente);
        QVERIFY(!ui().edtobs->toPlainText().contains('\t'));
        QVERIFY(!ui().edtobs->toPlainText().contains(QChar(27)));
        QVERIFY(ui().edtobs->toPlainText().endsWith("linha\n"));
        QCOMPARE(stored(1, "obs"), obs); // nothing was saved on the way
        QTest::keyClick(ui().cbcliente, Qt::Key_Escape);
        QVERIFY(!form_->isVisible());
    }

    // The buttons take ENTER and SPACE; ESC on them is the form's own: close without saving.
    void buttonKeys_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("saved");
        QTest::newRow("ENTER on Salvar") << "btsalva" << int(Qt::Key_Return) << true;
        QTest::newRow("SPACE on Salvar") << "btsalva" << int(Qt::Key_Space) << true;
        QTest::newRow("ESC on Salvar") << "btsalva" << int(Qt::Key_Escape) << false;
        QTest::newRow("ENTER on Cancelar") << "btcancela" << int(Qt::Key_Return) << false;
        QTest::newRow("ESC on Cancelar") << "btcancela" << int(Qt::Key_Escape) << false;
    }
    void buttonKeys() {
        QFETCH(QString, button);
        QFETCH(int, key);
        QFETCH(bool, saved);
        dm->dbdados.exec("UPDATE cliente SET fone = '1111-2222' WHERE codigo = 5");
        open(false, 5);
        ui().edtfone->setFocus();
        ui().edtfone->setText("9999-0000");
        // From the last edit to the buttons, as the user goes: ENTER and DOWN through the tab order.
        ui().edtlimite->setFocus();
        QTest::keyClick(ui().edtlimite, Qt::Key_Return); // the limit check box
        QTest::keyClick(ui().cblimite, Qt::Key_Down);    // the disabled code is passed over
        QCOMPARE(QApplication::focusWidget(), ui().btsalva);
        if (button == "btcancela")
            QTest::keyClick(ui().btsalva, Qt::Key_Tab);
        auto* target = form_->findChild<QPushButton*>(button);
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key(key));
        QTRY_VERIFY(!form_->isVisible());
        QCOMPARE(form_->result(), int(saved ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(stored(5, "fone"), QString(saved ? "9999-0000" : "1111-2222"));
    }

    void aLimitThatIsNotANumberSavesNothing() {
        open(false, 1);
        const QString limite = stored(1, "limite");
        ui().edtlimite->setText("1,,2");
        QString shown; // the error box is answered as it opens
        QTimer answer;
        answer.setInterval(20);
        connect(&answer, &QTimer::timeout, [&shown] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown = box->text();
                box->accept();
            }
        });
        answer.start();
        executa([this] { form_->btsalvaClick(); }); // the save itself, as its button runs it
        QVERIFY2(shown.contains("1,,2"), qPrintable(shown));
        QVERIFY(form_->isVisible()); // the user can put it right
        QVERIFY(!dm->dbdados.inTransaction());
        QCOMPARE(stored(1, "limite"), limite);
    }

    void documentChecks_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("cnpj");
        QTest::addColumn<QString>("ie");
        QTest::addColumn<QString>("uf");
        QTest::addColumn<QString>("message"); // empty: no box at all
        QTest::addColumn<QString>("cnpjAfter");
        QTest::newRow("cpf valid") << int(Qt::Key_F7) << "431.733.144-68"
                                   << ""
                                   << ""
                                   << "CNPJ / CPF OK !"
                                   << "431.733.144-68";
        QTest::newRow("cpf wrong") << int(Qt::Key_F7) << "431.733.144-69"
                                   << ""
                                   << ""
                                   << "O CNPJ / CPF não é valido !!"
                                   << "";
        QTest::newRow("cnpj alphanumeric") << int(Qt::Key_F7) << "12.ABC.345/01DE-35"
                                           << ""
                                           << ""
                                           << "CNPJ / CPF OK !"
                                           << "12.ABC.345/01DE-35";
        QTest::newRow("twelve digits") << int(Qt::Key_F7) << "123456789012"
                                       << ""
                                       << ""
                                       << ""
                                       << "123456789012";
        QTest::newRow("ie without state") << int(Qt::Key_F8) << ""
                                          << "0623079040081"
                                          << ""
                                          << ""
                                          << "";
        QTest::newRow("ie wrong") << int(Qt::Key_F8) << ""
                                  << "0623079040082"
                                  << "MG"
                                  << "A Inscrição Estadual não é válida !!!"
                                  << "";
        QTest::newRow("ie exempt") << int(Qt::Key_F8) << ""
                                   << "ISENTO"
                                   << "SP"
                                   << "A Inscrição OK !"
                                   << "";

        // Any character that is neither a letter nor a digit only separates groups.
        QTest::newRow("cnpj with comma and underscore") << int(Qt::Key_F7) << "11,222,333/0001_81"
                                                        << ""
                                                        << ""
                                                        << "CNPJ / CPF OK !"
                                                        << "11,222,333/0001_81";
        QTest::newRow("cnpj alphanumeric with bars") << int(Qt::Key_F7) << "12|ABC|345\\01DE|35"
                                                     << ""
                                                     << ""
                                                     << "CNPJ / CPF OK !"
                                                     << "12|ABC|345\\01DE|35";
        QTest::newRow("cpf with comma and bar") << int(Qt::Key_F7) << "431,733,144|68"
                                                << ""
                                                << ""
                                                << "CNPJ / CPF OK !"
                                                << "431,733,144|68";
        QTest::newRow("cnpj wrong with other separators") << int(Qt::Key_F7) << "11,222,333/0001_82"
                                                          << ""
                                                          << ""
                                                          << "O CNPJ / CPF não é valido !!"
                                                          << "";
        // A letter where the document holds none is no separator: it makes the number invalid.
        QTest::newRow("cpf with a letter") << int(Qt::Key_F7) << "431.733.14X-68"
                                           << ""
                                           << ""
                                           << "O CNPJ / CPF não é valido !!"
                                           << "";
        QTest::newRow("cnpj with an accented letter") << int(Qt::Key_F7) << "12.ÁBC.345/01DE-35"
                                                      << ""
                                                      << ""
                                                      << "O CNPJ / CPF não é valido !!"
                                                      << "";
        QTest::newRow("cpf with a letter beside its digits") << int(Qt::Key_F7) << "431.733.144-6X8"
                                                             << ""
                                                             << ""
                                                             << ""
                                                             << "431.733.144-6X8";
        QTest::newRow("ie with comma and underscore") << int(Qt::Key_F8) << ""
                                                      << "110,042,490_114"
                                                      << "SP"
                                                      << "A Inscrição OK !"
                                                      << "";
        QTest::newRow("ie minas with other separators") << int(Qt::Key_F8) << ""
                                                        << "062,307,904_0081"
                                                        << "MG"
                                                        << "A Inscrição OK !"
                                                        << "";
        QTest::newRow("ie rural producer") << int(Qt::Key_F8) << ""
                                           << "P_01100424,3|002"
                                           << "SP"
                                           << "A Inscrição OK !"
                                           << "";
        QTest::newRow("ie rural producer not starting with 0") << int(Qt::Key_F8) << ""
                                                               << "P-11100424.4/002"
                                                               << "SP"
                                                               << "A Inscrição Estadual não é válida !!!"
                                                               << "";
        QTest::newRow("ie with a letter other than P") << int(Qt::Key_F8) << ""
                                                       << "110.042.490.1X14"
                                                       << "SP"
                                                       << "A Inscrição Estadual não é válida !!!"
                                                       << "";
        QTest::newRow("ie para newer series") << int(Qt::Key_F8) << ""
                                              << "75000002-3"
                                              << "PA"
                                              << "A Inscrição OK !"
                                              << "";
    }
    void documentChecks() {
        QFETCH(int, key);
        QFETCH(QString, cnpj);
        QFETCH(QString, ie);
        QFETCH(QString, uf);
        QFETCH(QString, message);
        QFETCH(QString, cnpjAfter);
        open(true);
        // Typed as a user types them, then the key pressed in the document's own edit.
        const std::pair<QLineEdit*, QString> typed[] = {
            {ui().edtuf, uf}, {ui().edtcnpj, cnpj}, {ui().edtie, ie}};
        for (const auto& [edit, text] : typed) {
            edit->setFocus();
            tv::test::typeInto(edit, text);
            QCOMPARE(edit->text(), text);
        }
        QLineEdit* const document = key == Qt::Key_F7 ? ui().edtcnpj : ui().edtie;
        document->setFocus();
        const tv::test::ModalWatch box = tv::test::answerNextModal(Qt::Key_Return);
        QTest::keyClick(document, Qt::Key(key));
        if (message.isEmpty()) {
            QTest::qWait(100);
            QVERIFY(!box->seen);
        } else {
            QTRY_VERIFY(box->seen);
            QCOMPARE(box->text, message);
        }
        QCOMPARE(ui().edtcnpj->text(), cnpjAfter);
        QCOMPARE(ui().edtie->text(), ie); // a wrong registration keeps its text
    }

    void uniqueCityNameFillsCodeAndState() {
        open(true);
        ui().edtcidade->setFocus();
        QTest::keyClicks(ui().edtcidade, "uberlandia");
        QTest::keyClick(ui().edtcidade, Qt::Key_Return);
        QCOMPARE(ui().edtidcidade->text(), QString("3170206"));
        QCOMPARE(ui().edtuf->text(), QString("MG"));
        QCOMPARE(QApplication::focusWidget(), ui().edtcnpj);
    }
};

int main(int argc, char** argv) {
    TarvolinApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TestCadcli test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_cadcli.moc"
