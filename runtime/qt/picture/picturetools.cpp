#include "picture/picturetools.h"

#include "canvas.h"
#include "picture/picturefile.h"
#include "picture/pictureprint.h"

#include <map>

namespace rt {

namespace {
std::map<const Canvas*, SurfaceTools*>& registry()
{
    static std::map<const Canvas*, SurfaceTools*> tools;
    return tools;
}
} // namespace

SurfaceTools::SurfaceTools(Canvas& canvas)
    : QObject(&canvas), canvas_(canvas), grid_(canvas), readout_(new Readout(canvas))
{
    registry()[&canvas] = this;
}

SurfaceTools::~SurfaceTools() { registry().erase(&canvas_); }

SurfaceTools* SurfaceTools::of(const Canvas& canvas)
{
    auto it = registry().find(&canvas);
    return it == registry().end() ? nullptr : it->second;
}

bool SurfaceTools::isOn(PictureCommand c) const
{
    switch (c) {
    case PictureCommand::Grid: return grid_.shown();
    case PictureCommand::Readout: return readout_->shown();
    default: return false;
    }
}

void SurfaceTools::run(PictureCommand c)
{
    QWidget* window = canvas_.window();
    switch (c) {
    case PictureCommand::Save: askAndSave(canvas_, window); break;
    case PictureCommand::Copy: copyPicture(canvas_); break;
    case PictureCommand::Print: askAndPrint(canvas_, window); break;
    case PictureCommand::Grid: grid_.show(grid_.shown() ? Shown::Off : Shown::On); break;
    case PictureCommand::Readout: readout_->show(readout_->shown() ? Shown::Off : Shown::On); break;
    }
}

} // namespace rt
