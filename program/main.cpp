#include "access/backupoffer.h"
#include "access/firststart.h"
#include "access/tarvolinapp.h"
#include "access/usenha.h"
#include "app/udm.h"
#include "cheques/uprinc.h"

#include <QDir>

int main(int argc, char** argv) {
    TarvolinApplication app(argc, argv);
    app.setApplicationName("Tarvolin");

    // Started from the menu or from a directory without working files, the program works in the
    // user's own directory, made the first time; a user who declines ends it.
    if (!tv::chooseWorkDir())
        return 0;

    // The main window first: it touches no data; the data module then opens the databases. A
    // start that fails there says why and ends before the window shows.
    Login login;
    frmprinc = new Tfrmprinc(login);
    dm = new Tdm(&app);
    int result = kInicioFalhou;
    if (executaInicio([] { dm->DataModuleCreate(); })) {
        frmprinc->show();
        frmprinc->raise();
        frmprinc->activateWindow(); // its first activation logs in and fills the list
        result = app.exec();
        // A workstation that asks for it is offered a backup once its last one is a day old.
        if (result == 0)
            tv::BackupOffer(QDir::currentPath()).offerOnClose();
    }
    delete frmprinc;
    // Before the application goes: its end closes every database connection, and a connection
    // whose tables still hold statements cannot close.
    delete dm;
    return result;
}
