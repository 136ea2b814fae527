#pragma once
// A form: a window built from its layout table, itself a drawing surface,
// with one default instance per form class.
#include <rt/controls.h>
#include <rt/layout.h>
#include <rt/program.h>
#include <rt/programinfo.h>
#include <rt/surface.h>

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace rt {

class FormWindow;

class Form : public Surface, public LoadedForm {
public:
    ~Form() override;

    // Shows the form and makes it the active window; does not wait.
    void Show();
    // Hides the form; it stays loaded, but what it showed is gone.
    void Hide() override;
    bool isVisible() const override;
    std::string caption() const;

    // Controls by their names in the layout table. A name the table does not
    // have, or a control of another kind, is a run-time error (730, 13).
    Button& button(const std::string& name);
    PictureBox& picture(const std::string& name);
    Slider& slider(const std::string& name);
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

    FormWindow& window() const { return *window_; }

protected:
    // A row of the layout table with its Click bound to the form.
    struct LayoutRow {
        std::string name;
        ControlKind kind;
        std::string caption;
        int left, top, width, height;
        Properties other;
        std::function<void()> onClick;
    };

    template <class F>
    Form(F* self, const Layout<F>& layout) : Form(rows(self, layout)) {}

private:
    explicit Form(const std::vector<LayoutRow>& rows);
    Form(const std::vector<LayoutRow>& rows, FormWindow* window);
    void build(const std::vector<LayoutRow>& rows);
    void closeForEnd() override;
    void windowHidden();

    template <class F>
    static std::vector<LayoutRow> rows(F* self, const Layout<F>& layout)
    {
        std::vector<LayoutRow> out;
        for (const Row<F>& row : layout) {
            std::function<void()> click;
            if (row.onClick)
                click = [self, handler = row.onClick] { (self->*handler)(); };
            out.push_back({row.name, row.kind, row.caption ? row.caption : "", row.left, row.top,
                           row.width, row.height, row.other, std::move(click)});
        }
        return out;
    }

    FormWindow* window_;
    bool shownBefore_ = false;
    QWidget* firstFocus_ = nullptr;
    std::vector<std::unique_ptr<Control>> controls_;
};

namespace detail {
template <class F>
std::unique_ptr<LoadedForm> makeForm() { return std::make_unique<F>(); }
}

// The default instance of form F, created at its first use and anew after
// the user closed it.
template <class F>
F& form()
{
    return static_cast<F&>(detail::defaultInstance(typeid(F), &detail::makeForm<F>));
}

// Whether F's default instance exists now (it is created by form<F>()).
template <class F>
bool isLoaded() { return detail::hasDefaultInstance(typeid(F)); }

// Runs the program: shows the default instance of its startup form F and
// takes events until the program ends. The build compiles each program's
// ProgramInfo into it and says so with DRAWING_PROGRAM_INFO.
template <class F>
int run(int argc, char** argv, const char* programName)
{
#ifdef DRAWING_PROGRAM_INFO
    const ProgramInfo* info = &thisProgram;
#else
    const ProgramInfo* info = nullptr;
#endif
    return run(argc, argv, programName, info, [] { form<F>().Show(); });
}

} // namespace rt
