// The program's main block.
#include "platform/application.h"
#include "platform/qt/qt_platform.h"
#include "window/Unit1.h"

int main(int argc, char** argv) {
    const auto backend = CreateQtBackend(argc, argv);
    TApplication application(*backend, argc > 0 ? argv[0] : "life");
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
