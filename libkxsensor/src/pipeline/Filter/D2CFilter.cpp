// The depth-to-colour filter, which hands its frames on as they are.

#include "pipeline/Filter/D2CFilter.hpp"

#include "core/stream/Frame.hpp"

namespace libkxsensor {

void D2CFilter::setCameraPara(const CAMERA_PARA& /*cameraPara*/) {}

Frame* D2CFilter::processFunc(Frame* frame) {
    frame->addRef();
    return frame;
}

}  // namespace libkxsensor
