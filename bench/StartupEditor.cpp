// The editor's start-up as main.cpp does it: the application set up, the
// window made and shown and, when a ROM is named, the ROM opened through
// OpenRomFile before the first paint (without one, the window shows its
// start picture):
//   qfe_startup_editor [ROM]
#include "StartupHarness.h"

#include "AppSetup.h"
#include "MainUnit.h"

#include <cstdlib>

namespace {

// A dialog or message would wait for a user: report it and stop instead.
class TNoDialogs : public TDialogSeam {
public:
    std::optional<QString> RunOpenDialog(QWidget*, const TFileDialogSettings&) override { Fail("a file dialog"); }
    std::optional<QString> RunSaveDialog(QWidget*, const TFileDialogSettings&) override { Fail("a file dialog"); }
    void ShowMessage(QWidget*, const QString& text) override { Fail(qPrintable(text)); }
    void ShowError(QWidget*, const QString& text) override { Fail(qPrintable(text)); }
    void ShowModal(QDialog*) override { Fail("a modal dialog"); }

private:
    [[noreturn]] static void Fail(const char* what)
    {
        std::fprintf(stderr, "qfe_startup_editor: %s\n", what);
        std::exit(2);
    }
};

} // namespace

int main(int argc, char** argv)
{
    const auto started = harness::TClock::now();
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() > 2) {
        std::fprintf(stderr, "usage: qfe_startup_editor [ROM]\n");
        return 1;
    }
    SetUpApplication();
    TMainForm form(std::make_unique<TNoDialogs>());
    return harness::Run(app, form, [&] {
        if (args.size() < 2)
            return true;
        form.OpenRomFile(args.at(1));
        return form.Document().Fonts().Loaded();
    }, started);
}
