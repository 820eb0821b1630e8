// The admin tool's tests: its building blocks in process, its commands as a separate process.
// "test_admin TestSchema [QtTest options]" runs one class; without a class name all of them run.

#include <QCoreApplication>
#include <cstring>
#include <vector>

int runCsvTableTests(int argc, char** argv);
int runDocumentNumberTests(int argc, char** argv);
int runSchemaTests(int argc, char** argv);
int runAdminCommandTests(int argc, char** argv);
int runAdminDataTests(int argc, char** argv);
int runAdminServerTests(int argc, char** argv);
int runAdminBackupTests(int argc, char** argv);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    struct Suite {
        const char* name;
        int (*run)(int, char**);
    };
    const Suite suites[] = {
        {"TestCsvTable", runCsvTableTests},      {"TestDocumentNumbers", runDocumentNumberTests},
        {"TestSchema", runSchemaTests},          {"TestAdminCommands", runAdminCommandTests},
        {"TestAdminData", runAdminDataTests},    {"TestAdminServer", runAdminServerTests},
        {"TestAdminBackup", runAdminBackupTests}};
    const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
    std::vector<char*> args(argv, argv + argc);
    if (only)
        args.erase(args.begin() + 1);
    int failed = 0;
    bool found = false;
    for (const Suite& s : suites) {
        if (only && std::strcmp(only, s.name) != 0)
            continue;
        found = true;
        failed += s.run(int(args.size()), args.data()) != 0 ? 1 : 0;
    }
    return found ? failed : 1;
}
