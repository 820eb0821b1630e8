// The platform's tests: the table cursor and the engines' dialects. "test_table TestDialect [QtTest
// options]" runs one class, "test_table orderByIndex[:tag]" the class that has that function;
// without a name all of them run.

#include <QCoreApplication>
#include <QMetaObject>
#include <vector>

int runTableTests(int argc, char** argv);
const QMetaObject& tableTests();
int runDialectTests(int argc, char** argv);
const QMetaObject& dialectTests();

namespace {

struct Suite {
    const QMetaObject& tests;
    int (*run)(int, char**);

    bool isNamed(const QByteArray& name) const { return name == tests.className(); }
    bool hasFunction(const QByteArray& name) const {
        return tests.indexOfSlot(name.split(':').first() + "()") >= 0;
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Suite suites[] = {{tableTests(), runTableTests}, {dialectTests(), runDialectTests}};
    const QByteArray name = argc > 1 && argv[1][0] != '-' ? QByteArray(argv[1]) : QByteArray();
    std::vector<char*> args(argv, argv + argc);
    bool namesSuite = false;
    for (const Suite& s : suites)
        namesSuite = namesSuite || s.isNamed(name);
    if (namesSuite)
        args.erase(args.begin() + 1);
    int failed = 0;
    bool found = false;
    for (const Suite& s : suites) {
        if (!name.isEmpty() && !(namesSuite ? s.isNamed(name) : s.hasFunction(name)))
            continue;
        found = true;
        failed += s.run(int(args.size()), args.data()) != 0 ? 1 : 0;
    }
    return found ? failed : 1;
}
