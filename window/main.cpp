// The program's main block.
#include "platform/application.h"
#include "platform/qt/qt_platform.h"
#include "window/Unit1.h"

int main(int argc, char** argv) {
    const char* const program = argc > 0 ? argv[0] : "life";
    const auto backend = CreateQtBackend(program);
    TApplication application(*backend, program);
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
