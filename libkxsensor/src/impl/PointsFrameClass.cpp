// kx::PointsFrame: a point cloud, with nothing beyond what every frame has.
#include <kavrix/Frame.hpp>

#include "impl/ClassHolders.hpp"

namespace kx {

PointsFrame::PointsFrame(std::unique_ptr<FrameImpl> impl) : Frame(std::move(impl)) {}

PointsFrame::PointsFrame(Frame& other) : Frame(other) {}

PointsFrame::PointsFrame(PointsFrame& other) : Frame(other) {}

}  // namespace kx
