#pragma once

// For window tests that link the program's windows: the data module on a fresh demo working
// directory (DemoData) and the main window over it, with the program's login state.
#include "access/usenha.h"
#include "cheques/uprinc.h"
#include "tests/common/demodata.h"

#include <QTableView>
#include <QTest>
#include <stdexcept>

namespace tv::test {

class DemoProgram : public DemoData {
public:
    explicit DemoProgram(bool passwords = false, Backend backend = Backend::Local)
        : DemoData(passwords, backend) {
        frmprinc = new Tfrmprinc(login_);
    }
    ~DemoProgram() { delete frmprinc; }

    // The program's login state, which the main window reads and sets.
    Login& login() { return login_; }

private:
    Login login_;
};

// The list as it stands after the start-up login of `user` (the login itself is tested with the
// main window): the window active, the list filtered and focused.
inline void startAs(int user = 1, bool passwords = false) {
    Login& login = frmprinc->login();
    login.entrou = true;
    login.quementrou = login.quem = login.quemfez = user;
    login.pedirsenha = passwords;
    frmprinc->show();
    frmprinc->activateWindow();
    if (!QTest::qWaitForWindowActive(frmprinc))
        throw std::runtime_error("the main window did not become active");
    frmprinc->btokClick();
}

// The main window's list of cheques.
inline QTableView* listGrid() {
    return frmprinc->findChild<QTableView*>("DBGridficha");
}

} // namespace tv::test
