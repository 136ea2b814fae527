#include "picturecommands.h"

#include <stdexcept>

namespace rt {

const std::vector<PictureCommandInfo>& pictureCommands()
{
    static const std::vector<PictureCommandInfo> all = {
        {PictureCommand::Save, "Сохранить рисунок…", "Ctrl+S", false,
         "(save the picture) asks for a file name in the Pictures folder and saves the picture there: as "
         "PNG, or as JPEG or BMP when the name ends in .jpg, .jpeg or .bmp.",
         "спрашивает имя файла в папке «Изображения» и сохраняет туда рисунок: в PNG, а если имя "
         "кончается на .jpg, .jpeg или .bmp, то в JPEG или BMP."},
        {PictureCommand::Copy, "Копировать рисунок", "Ctrl+C", false,
         "(copy the picture) puts the picture on the clipboard, to paste into a worksheet or a slide.",
         "кладёт рисунок в буфер обмена, чтобы вставить его в задание или слайд."},
        {PictureCommand::Print, "Печать…", "Ctrl+P", false,
         "(print) prints the picture on one page, as large as fits; «Печать в файл (PDF)» in the print "
         "dialog needs no printer.",
         "печатает рисунок на одной странице, как можно крупнее; для «Печать в файл (PDF)» в окне печати "
         "принтер не нужен."},
        {PictureCommand::Grid, "Сетка координат", "F2", true,
         "(coordinate grid) shows or hides a grid in the picture's own coordinates, with the axes heavier "
         "and numbers along the edges.",
         "показывает или убирает сетку в собственных координатах рисунка, с выделенными осями и числами "
         "по краям."},
        {PictureCommand::Readout, "Координаты под указателем", "F3", true,
         "(coordinates under the pointer) shows or hides a small label beside the pointer with its "
         "coordinates.",
         "показывает или убирает маленькую надпись с координатами рядом с указателем."},
    };
    return all;
}

} // namespace rt
