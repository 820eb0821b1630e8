#pragma once

// For window tests that link the program's windows: the data module on a fresh demo working
// directory (DemoData) and the main window over it, with the program's login state.
#include "access/usenha.h"
#include "cheques/uprinc.h"
#include "tests/common/demodata.h"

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

} // namespace tv::test
