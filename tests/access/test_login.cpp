// The login dialog on a demo working directory made by the admin tool: real keys typed into the
// real edits, checked against the users of a real SQLite database.

#include "access/usenha.h"
#include "app/udm.h"
#include "platform/dberror.h"
#include "platform/widgets/formconventions.h"
#include "tests/common/modal.h"
#include "tests/common/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Users added beside the demo ones, for the cases the demo data does not hold.
constexpr int quoteUser = 7;     // login and password with a single quote
constexpr int lowerCaseUser = 8; // stored in lower case, as the other software might leave it
constexpr int twiceGranted = 9;  // two rows of the same access code

// Looks the edit up by object name and ends the whole run with qFatal when it is missing, so
// callers never get a null pointer.
QLineEdit* edit(const QWidget* form, const char* name) {
    auto* found = form->findChild<QLineEdit*>(name);
    if (!found)
        qFatal("the login form has no edit %s", name);
    return found;
}

// Types text key by key, letters with accents included.
void typeInto(QWidget* widget, const QString& text) {
    // Each character goes as one key click whose key code is the upper-cased character and whose
    // text is the character itself, so lower-case and accented letters reach the edit as the typed
    // text.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(ch.toUpper().unicode()), QString(ch),
                            Qt::NoModifier);
}
// Keys go where the focus is, as they would from the keyboard.
void type(const QString& text) {
    // Keys go to whichever widget has focus, so a test that types after a key also checks where
    // that key left the focus.
    typeInto(QApplication::focusWidget(), text);
}
void press(Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
}

} // namespace

// One dialog lives in frm_ at a time; cleanup destroys it after every test, so each test opens a
// fresh one through open().
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void looksAsDesigned();
    void login_data();
    void login();
    void loginThroughExec();
    void emptyNameOrPasswordRunsNoQuery_data();
    void emptyNameOrPasswordRunsNoQuery();
    void escapeClosesUnauthorised_data();
    void escapeClosesUnauthorised();
    void keysMoveBetweenEdits_data();
    void keysMoveBetweenEdits();
    void lettersBecomeUpperCaseAsTyped_data();
    void lettersBecomeUpperCaseAsTyped();
    void passwordIsShownAsAsterisks();
    void statementErrorLeavesDialogOpen();

private:
    // Opens a new dialog for an access code and waits until it has the keyboard.
    bool open(int acesso);
    void addUser(int code, const QString& name, const QString& login, const QString& password,
                 const QList<int>& accesses);

    QTemporaryDir temp_;
    // Restored in cleanupTestCase, since initTestCase makes the demo directory current.
    QString previousDir_;
    std::unique_ptr<Tfrmsenha> frm_;
};

void TestLogin::initTestCase() {
    QVERIFY(temp_.isValid());
    const QString workdir = temp_.filePath("trabalho");
    QVERIFY_THROWS_NO_EXCEPTION(tv::test::makeDemo(workdir, false));

    previousDir_ = QDir::currentPath();
    // The demo directory is made current before Tdm is built and DataModuleCreate runs;
    // cleanupTestCase undoes these steps in reverse order.
    QVERIFY(QDir::setCurrent(workdir));
    dm = new Tdm;
    dm->DataModuleCreate();

    // Added once for all tests, after DataModuleCreate, through dm->dbdados.
    addUser(quoteUser, "JOANA D'ARC", "D'ARC", "1'2", {180});
    addUser(lowerCaseUser, "GERENTE NOVO", "gerente", "abc", {180, 181});
    addUser(twiceGranted, "USUARIO EM DOBRO", "DOBRO", "77", {180, 180});
}

void TestLogin::cleanupTestCase() {
    // The dialog goes first and dm after it; the old directory comes back last.
    frm_.reset();
    delete dm;
    dm = nullptr;
    QDir::setCurrent(previousDir_);
}

void TestLogin::cleanup() {
    frm_.reset();
}

bool TestLogin::open(int acesso) {
    frm_ = std::make_unique<Tfrmsenha>();
    // acesso is set before show, and open returns true only once the window is active and the name
    // edit holds focus, so a test can start typing at once.
    frm_->acesso = acesso;
    frm_->show();
    return QTest::qWaitForWindowActive(frm_.get()) &&
           QApplication::focusWidget() == edit(frm_.get(), "edtuser");
}

void TestLogin::addUser(int code, const QString& name, const QString& login, const QString& password,
                        const QList<int>& accesses) {
    // Values are bound to placeholders, so the quotes in the first extra user are stored as plain
    // text.
    dm->dbdados.exec("insert into funcion (codigo, nome, codenome, senha) values (?, ?, ?, ?)",
                     {code, name, login, password});
    for (int access : accesses)
        dm->dbdados.exec("insert into acessos (codigo, acesso) values (?, ?)", {code, access});
}

void TestLogin::looksAsDesigned() {
    QVERIFY(open(180));
    QCOMPARE(frm_->windowTitle(), QString("Segurança"));
    QCOMPARE(frm_->findChild<QLabel*>("Label1")->text(), QString("Usuário"));
    QCOMPARE(frm_->findChild<QLabel*>("Label2")->text(), QString("Senha"));
    QVERIFY(frm_->findChild<QWidget*>("Shape1"));
    auto* btok = frm_->findChild<QToolButton*>("btok");
    QVERIFY(btok);
    QCOMPARE(btok->text(), QString("ENTER - Ok"));
    // With no focus on the button, the keys move only between the two edits.
    QCOMPARE(btok->focusPolicy(), Qt::NoFocus);

    // Equal minimum and maximum sizes keep the window from being resized.
    QCOMPARE(frm_->minimumSize(), frm_->maximumSize());
    const Qt::WindowFlags flags = frm_->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));

    const QPoint screenCentre = frm_->screen()->availableGeometry().center();
    // The frame's centre must lie within 1 pixel, by Manhattan distance, of the available screen
    // area's centre, which leaves room for an odd width or height being halved.
    QVERIFY2((frm_->frameGeometry().center() - screenCentre).manhattanLength() <= 1,
             "not centred on the screen");

    // The edit with the focus is painted in the window colour, the other rests in grey.
    QCOMPARE(edit(frm_.get(), "edtuser")->palette().color(QPalette::Base), tv::windowColor());
    QCOMPARE(edit(frm_.get(), "edtsenha")->palette().color(QPalette::Base), tv::inactiveBorderColor());

    // A new form has nobody in it.
    QCOMPARE(frm_->autorizado, false);
    // quem 0 and an empty nomequem stand for nobody, the same values every refused row below
    // expects.
    QCOMPARE(frm_->quem, 0);
    QCOMPARE(frm_->nomequem, QString());
}

void TestLogin::login_data() {
    QTest::addColumn<int>("acesso");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("senha");
    QTest::addColumn<bool>("autorizado");
    QTest::addColumn<int>("quem");
    QTest::addColumn<QString>("nomequem");

    QTest::newRow("supervisor enters") << 180 << "SUPERVISOR"
                                       << "123" << true << 1 << "SUPERVISOR";
    QTest::newRow("supervisor deletes") << 181 << "SUPERVISOR"
                                        << "123" << true << 1 << "SUPERVISOR";
    // The edit upper-cases letters as they are typed, so "caixa" reaches the check as CAIXA.
    QTest::newRow("cashier typed in lower case") << 180 << "caixa"
                                                 << "123" << true << 2 << "OPERADOR DE CAIXA";
    QTest::newRow("cashier without the delete code") << 181 << "CAIXA"
                                                     << "123" << false << 0 << "";
    QTest::newRow("visitor holds no code") << 180 << "VISITA"
                                           << "123" << false << 0 << "";
    QTest::newRow("wrong password") << 180 << "SUPERVISOR"
                                    << "124" << false << 0 << "";
    QTest::newRow("unknown user") << 180 << "NINGUEM"
                                  << "123" << false << 0 << "";
    // Quotes in the name or password are compared as text: these rows expect refusal, not a match
    // with any user.
    QTest::newRow("quote in the password is only text") << 180 << "SUPERVISOR"
                                                        << "X' OR 'A'='A" << false << 0 << "";
    QTest::newRow("quote in the name is only text") << 180 << "SUPERVISOR' --"
                                                    << "X" << false << 0 << "";
    QTest::newRow("login holding quotes") << 180 << "D'ARC"
                                          << "1'2" << true << quoteUser << "JOANA D'ARC";
    // Double quotes are dropped as they are typed, so the edits hold SUPERVISOR and 123 and the
    // supervisor logs in.
    QTest::newRow("double quote is refused") << 180 << "SUPER\"VISOR"
                                             << "1\"23" << true << 1 << "SUPERVISOR";
    // Typed "gerente" shows as GERENTE, so the login stored in lower case is not matched.
    QTest::newRow("lower-case stored login never matches") << 180 << "gerente"
                                                           << "abc" << false << 0 << "";
    // Two rows of code 180 for one user still give one login as that user.
    QTest::newRow("code granted twice") << 180 << "DOBRO"
                                        << "77" << true << twiceGranted << "USUARIO EM DOBRO";
}

void TestLogin::login() {
    QFETCH(int, acesso);
    QFETCH(QString, user);
    QFETCH(QString, senha);
    QFETCH(bool, autorizado);
    QFETCH(int, quem);
    QFETCH(QString, nomequem);

    QVERIFY(open(acesso));
    type(user);
    press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), edit(frm_.get(), "edtsenha"));
    type(senha);
    // The second Return, in the password edit, makes the one attempt.
    press(Qt::Key_Return);

    QVERIFY2(!frm_->isVisible(), "one attempt: the dialog closes whatever the answer");
    QCOMPARE(frm_->autorizado, autorizado);
    QCOMPARE(frm_->quem, quem);
    QCOMPARE(frm_->nomequem, nomequem);
    // The dialog's result follows autorizado: Accepted after a login, Rejected after any refusal.
    QCOMPARE(frm_->result(), autorizado ? int(QDialog::Accepted) : int(QDialog::Rejected));
}

// As the callers use it: modal, the keys typed while exec() runs.
void TestLogin::loginThroughExec() {
    Tfrmsenha frm;
    frm.acesso = 181;
    bool typedInModal = false;
    // The callback runs once exec() has the dialog up as the modal widget; typedInModal records
    // that the modal found is this dialog and not another.
    const tv::test::ModalWatch watch = tv::test::whenModal([&](QWidget* modal) {
        typedInModal = modal == &frm;
        type("supervisor");
        press(Qt::Key_Enter); // the keypad's ENTER moves on like the main one
        type("123");
        press(Qt::Key_Enter);
    });
    // exec() returns only after the second Enter has made the attempt and closed the dialog.
    QCOMPARE(frm.exec(), int(QDialog::Accepted));
    QVERIFY(watch->seen);
    QVERIFY(!watch->leftOpen);
    QVERIFY(typedInModal);
    QVERIFY(frm.autorizado);
    QCOMPARE(frm.quem, 1);
    QCOMPARE(frm.nomequem, QString("SUPERVISOR"));
}

void TestLogin::emptyNameOrPasswordRunsNoQuery_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("senha");
    QTest::newRow("no name") << ""
                             << "123";
    QTest::newRow("no password") << "SUPERVISOR"
                                 << "";
    QTest::newRow("nothing") << ""
                             << "";
}

void TestLogin::emptyNameOrPasswordRunsNoQuery() {
    QFETCH(QString, user);
    QFETCH(QString, senha);

    // A marker statement that matches no row; the test passes only if dm->qru still holds it after
    // an attempt with a blank field.
    const QString untouched = "select codigo from funcion where codigo=-1";
    dm->qru.setSql(untouched);
    QVERIFY(open(180));
    type(user);
    press(Qt::Key_Return);
    type(senha);
    press(Qt::Key_Return);

    // A blank name or password still uses up the attempt: the dialog closes unauthorised.
    QVERIFY(!frm_->isVisible());
    QVERIFY(!frm_->autorizado);
    QCOMPARE(frm_->quem, 0);
    QCOMPARE(dm->qru.sql(), untouched);
}

void TestLogin::escapeClosesUnauthorised_data() {
    QTest::addColumn<bool>("inPassword");
    QTest::newRow("in the name") << false;
    QTest::newRow("in the password") << true;
}

void TestLogin::escapeClosesUnauthorised() {
    QFETCH(bool, inPassword);

    QVERIFY(open(180));
    type("SUPERVISOR");
    if (inPassword) {
        press(Qt::Key_Return);
        type("123"); // right credentials: ESC still leaves without logging in
    }
    // Escape closes the dialog from either edit without trying the credentials.
    press(Qt::Key_Escape);

    QVERIFY(!frm_->isVisible());
    QVERIFY(!frm_->autorizado);
    QCOMPARE(frm_->quem, 0);
    QCOMPARE(frm_->nomequem, QString());
    QCOMPARE(frm_->result(), int(QDialog::Rejected));
}

void TestLogin::keysMoveBetweenEdits_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    // The button takes no focus, so the tab order wraps around between the two edits.
    QTest::newRow("UP in the name wraps") << "edtuser" << int(Qt::Key_Up) << "edtsenha";
    QTest::newRow("DOWN in the name") << "edtuser" << int(Qt::Key_Down) << "edtsenha";
    QTest::newRow("ENTER in the name") << "edtuser" << int(Qt::Key_Return) << "edtsenha";
    QTest::newRow("UP in the password") << "edtsenha" << int(Qt::Key_Up) << "edtuser";
    QTest::newRow("DOWN in the password wraps") << "edtsenha" << int(Qt::Key_Down) << "edtuser";
}

void TestLogin::keysMoveBetweenEdits() {
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);

    QVERIFY(open(180));
    // Focus is set by hand, since open() leaves it on the name edit and some rows start from the
    // password.
    QLineEdit* start = edit(frm_.get(), from.toLatin1().constData());
    start->setFocus();
    QCOMPARE(QApplication::focusWidget(), start);
    // Text is typed first so the check below can show the movement key added nothing to it.
    type("AB");
    press(Qt::Key(key));

    QVERIFY(frm_->isVisible());
    QCOMPARE(QApplication::focusWidget(), edit(frm_.get(), to.toLatin1().constData()));
    QCOMPARE(start->text(), QString("AB")); // the key typed nothing into the edit it left
    // The edit left behind turns grey and the one entered takes the window colour.
    QCOMPARE(start->palette().color(QPalette::Base), tv::inactiveBorderColor());
    QCOMPARE(QApplication::focusWidget()->palette().color(QPalette::Base), tv::windowColor());
    QVERIFY(!frm_->autorizado);
}

void TestLogin::lettersBecomeUpperCaseAsTyped_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("name") << "edtuser"
                          << "caixa"
                          << "CAIXA";
    QTest::newRow("name with accents") << "edtuser"
                                       << "joão"
                                       << "JOÃO";
    // Double quotes are dropped and the single quote kept: a"b'c shows as AB'C.
    QTest::newRow("name without double quotes") << "edtuser"
                                                << "a\"b'c"
                                                << "AB'C";
    QTest::newRow("password") << "edtsenha"
                              << "abc12"
                              << "ABC12";
    QTest::newRow("password without double quotes") << "edtsenha"
                                                    << "x\"y"
                                                    << "XY";
}

void TestLogin::lettersBecomeUpperCaseAsTyped() {
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    QVERIFY(open(180));
    QLineEdit* target = edit(frm_.get(), name.toLatin1().constData());
    // typeInto sends straight to the target edit, after focus has been moved there.
    target->setFocus();
    typeInto(target, typed);
    QCOMPARE(target->text(), shown);
}

void TestLogin::passwordIsShownAsAsterisks() {
    QVERIFY(open(180));
    // Return on the empty name edit moves the focus to the password edit.
    press(Qt::Key_Return);
    type("123");
    QLineEdit* senha = edit(frm_.get(), "edtsenha");
    QCOMPARE(senha->text(), QString("123"));
    // text keeps the characters typed; displayText shows one asterisk for each.
    QCOMPARE(senha->displayText(), QString("***"));
    QCOMPARE(edit(frm_.get(), "edtuser")->echoMode(), QLineEdit::Normal);
}

void TestLogin::statementErrorLeavesDialogOpen() {
    QVERIFY(open(180));
    type("SUPERVISOR");
    press(Qt::Key_Return);
    type("123");

    // The access table disappears for a moment, inside a transaction that brings it back.
    dm->dbdados.startTransaction();
    // Dropping the table inside a transaction makes the attempt's statement fail, and the rollback
    // restores it for the second half.
    dm->dbdados.exec("drop table acessos");
    // btokClick is called directly so the DbError it throws can be caught here instead of escaping
    // an event handler.
    QVERIFY_THROWS_EXCEPTION(tv::DbError, frm_->btokClick());
    dm->dbdados.rollback();

    QVERIFY(frm_->isVisible());
    QVERIFY(!frm_->autorizado);
    QCOMPARE(frm_->quem, 0);

    // With the table back, the same dialog still takes its one attempt.
    press(Qt::Key_Return);
    // The Return above, with the password still in its edit, made the attempt again with the table
    // back.
    QVERIFY(!frm_->isVisible());
    QVERIFY(frm_->autorizado);
    QCOMPARE(frm_->quem, 1);
}

QTEST_MAIN(TestLogin)
#include "test_login.moc"
