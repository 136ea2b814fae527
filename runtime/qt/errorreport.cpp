#include "errorreport.h"

#include "rt/desktop.h"
#include "rt/ending.h"

#include <cstdio>
#include <new>
#include <string>
#include <typeinfo>

namespace rt {

// The error box's text, the same in every front end.
std::string errorReportText(const RuntimeError& error)
{
    std::string text = "Ошибка выполнения " + std::to_string(error.number()) + ":\n" + error.description();
    if (!error.detail().empty())
        text += "\n\n(" + error.detail() + ")";
    if (!error.control().empty())
        text += "\n\nОбработчик элемента «" + error.control() + "» остановлен, программа продолжает работу.";
    return text;
}

} // namespace rt

namespace rt::detail {

namespace {

// The run-time error that what a handler threw amounts to.
RuntimeError asRuntimeError(std::exception_ptr thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const RuntimeError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return RuntimeError(ErrorCode::OutOfMemory, "");
    } catch (const std::bad_cast&) {
        return RuntimeError(ErrorCode::TypeMismatch, "объект не того вида, к которому его приводят");
    } catch (const std::exception& e) {
        return RuntimeError(ErrorCode::InternalError, std::string("исключение: ") + e.what());
    } catch (...) {
        return RuntimeError(ErrorCode::InternalError, "исключение неизвестного вида, без описания");
    }
}

} // namespace

void reportOutsideHandler(const RuntimeError& error)
{
    if (programEnded())
        return;
    try {
        desktop().reportError(error);
    } catch (const std::bad_alloc&) {
        std::fputs("Ошибка выполнения: недостаточно памяти для сообщения об ошибке\n", stderr);
    }
}

void reportOutOfMemory()
{
    try {
        reportOutsideHandler(RuntimeError(ErrorCode::OutOfMemory, ""));
    } catch (const std::bad_alloc&) {
        std::fputs("Ошибка выполнения 7: недостаточно памяти\n", stderr);
    }
}

void reportStoppedHandler(std::exception_ptr thrown, std::string_view control)
{
    try {
        RuntimeError error = asRuntimeError(thrown);
        if (!control.empty())
            error.setControl(std::string(control));
        reportOutsideHandler(error);
    } catch (const std::bad_alloc&) {
        std::fputs("Ошибка выполнения 7: недостаточно памяти\n", stderr);
    }
}

} // namespace rt::detail
