#include "rt/error.h"

namespace rt {

std::string describe(ErrorCode code)
{
    switch (code) {
    case ErrorCode::InvalidArgument: return "Недопустимый аргумент";
    case ErrorCode::Overflow: return "Переполнение";
    case ErrorCode::OutOfMemory: return "Недостаточно памяти";
    case ErrorCode::DivisionByZero: return "Деление на ноль";
    case ErrorCode::TypeMismatch: return "Несоответствие типов";
    case ErrorCode::InternalError: return "Внутренняя ошибка";
    case ErrorCode::BadFileName: return "Недопустимое имя файла";
    case ErrorCode::DiskFull: return "Диск заполнен";
    case ErrorCode::PermissionDenied: return "Отказано в доступе";
    case ErrorCode::FileAccess: return "Ошибка доступа к файлу";
    case ErrorCode::ControlNotFound: return "Элемент управления не найден";
    }
    return "Неизвестная ошибка";
}

RuntimeError::RuntimeError(ErrorCode code, std::string detail)
    : std::runtime_error(describe(code) + (detail.empty() ? "" : ": " + detail)),
      code_(code), description_(describe(code)), detail_(std::move(detail))
{
}

} // namespace rt
