// The depth-to-colour filter: hands every frame on as it is.
#pragma once

#include <kavrix/KXTypes.h>

#include "pipeline/Filter/Filter.hpp"

namespace libkxsensor {

// Alignment is not done here: the result of each frame is the frame itself with one reference
// added, and the camera parameters are taken and not used.
class D2CFilter : public Filter {
public:
    void setCameraPara(const CAMERA_PARA& cameraPara);

protected:
    Frame* processFunc(Frame* frame) override;
    void resetState() override {}
};

}  // namespace libkxsensor
