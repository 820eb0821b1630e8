#include "app/tarvolinapp.h"
#include "app/udm.h"
#include "cheques/uprinc.h"

int main(int argc, char** argv) {
    TarvolinApplication app(argc, argv);
    app.setApplicationName("Tarvolin");

    // The main window first: it touches no data; the data module then opens the databases, and
    // a failure there is shown while the window still opens.
    frmprinc = new Tfrmprinc;
    dm = new Tdm(&app);
    executa([] { dm->DataModuleCreate(); });
    frmprinc->show();
    frmprinc->raise();
    frmprinc->activateWindow(); // its first activation logs in and fills the list
    const int result = app.exec();
    delete frmprinc;
    return result;
}
