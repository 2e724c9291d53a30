// Takes one frame set from the first camera and writes its point cloud to a PLY file, on the C++
// class interface: x, y, z per depth pixel, or with --rgb also the colour of the pixel.
// Usage: pointcloud [--rgb] [file.ply]   (default points.ply)
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include <kavrix/KavrixSDK.hpp>

#include "reported.hpp"

namespace {

// The first video profile of the sensor type; with a size given, the first of that size in a
// format the point-cloud filter takes colours from.
std::shared_ptr<kx::VideoStreamProfile> pickProfile(kx::Pipeline& pipeline, kx_sensor_type type, uint32_t width = 0,
                                                    uint32_t height = 0) {
    std::shared_ptr<kx::StreamProfileList> profiles = pipeline.getStreamProfileList(type);
    for (uint32_t i = 0; i < profiles->count(); ++i) {
        std::shared_ptr<kx::VideoStreamProfile> profile =
            std::make_shared<kx::VideoStreamProfile>(*profiles->getProfile(i));
        const bool colourable = profile->format() == KX_FORMAT_YUYV || profile->format() == KX_FORMAT_I420;
        if (width == 0 || (profile->width() == width && profile->height() == height && colourable)) {
            return profile;
        }
    }
    return nullptr;
}

// A binary PLY of the points frame: x, y, z as floats, and the colour as bytes.
bool writePly(const std::string& path, kx::Frame& points, bool coloured) {
    const size_t floats = coloured ? 6 : 3;
    const size_t count = points.dataSize() / (floats * sizeof(float));
    const float* point = static_cast<const float*>(points.data());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return false;
    }
    std::fprintf(file, "ply\nformat binary_little_endian 1.0\nelement vertex %zu\n", count);
    std::fprintf(file, "property float x\nproperty float y\nproperty float z\n");
    if (coloured) {
        std::fprintf(file, "property uchar red\nproperty uchar green\nproperty uchar blue\n");
    }
    std::fprintf(file, "end_header\n");
    bool ok = true;
    for (size_t i = 0; i < count && ok; ++i, point += floats) {
        ok = std::fwrite(point, sizeof(float), 3, file) == 3;
        if (coloured) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(point[3]), static_cast<unsigned char>(point[4]),
                                          static_cast<unsigned char>(point[5])};
            ok = ok && std::fwrite(rgb, 1, 3, file) == 3;
        }
    }
    ok = std::fclose(file) == 0 && ok;
    std::cout << "wrote " << path << " (" << count << " points" << (coloured ? " with colour" : "") << ")\n";
    return ok;
}

int run(bool coloured, const std::string& path) {
    kx::Context context;
    // The SDK keeps its log in Log/; the console shows what this program prints.
    context.setLoggerToConsole(KX_LOG_SEVERITY_NONE);
    kx::Pipeline pipeline;

    std::shared_ptr<kx::Config> config = std::make_shared<kx::Config>();
    std::shared_ptr<kx::VideoStreamProfile> depth = pickProfile(pipeline, KX_SENSOR_DEPTH);
    if (!depth) {
        std::cerr << "the camera has no depth stream\n";
        return 1;
    }
    std::cout << "depth " << depth->width() << "x" << depth->height() << "\n";
    const uint32_t width = depth->width(), height = depth->height();
    config->enableStream(depth);
    if (coloured) {
        std::shared_ptr<kx::VideoStreamProfile> colour = pickProfile(pipeline, KX_SENSOR_COLOR, width, height);
        if (!colour) {
            std::cerr << "the camera has no YUYV or I420 colour stream of the depth stream's size\n";
            return 1;
        }
        config->enableStream(colour);
    }

    // The filter projects with the camera's own parameters.
    std::shared_ptr<kx::PointCloudFilter> filter = pipeline.createFilter<kx::PointCloudFilter>();
    CAMERA_PARA parameters;
    uint32_t size = sizeof parameters;
    pipeline.getDevice()->getStructuredData(KX_DATA_TYPE_CAMERA_PARA, &parameters, &size);
    filter->setCameraPara(parameters);
    filter->setCreatePointFormat(coloured ? KX_FORMAT_RGB_POINT : KX_FORMAT_POINT);

    pipeline.start(config);
    std::shared_ptr<kx::Frame> points;
    for (int attempt = 0; attempt < 50 && !points; ++attempt) {
        std::shared_ptr<kx::FrameSet> frames = pipeline.waitForFrames(100);
        if (!frames || !frames->depthFrame() || (coloured && !frames->colorFrame())) {
            continue;
        }
        std::shared_ptr<kx::Frame> result = filter->process(frames);
        if (result) {
            points = result->as<kx::FrameSet>()->pointsFrame();
        }
    }
    pipeline.stop();
    if (!points) {
        std::cerr << "no point cloud within five seconds\n";
        return 1;
    }
    return writePly(path, *points, coloured) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    bool coloured = false;
    std::string path = "points.ply";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rgb") == 0) {
            coloured = true;
        } else {
            path = argv[i];
        }
    }
    return reported([&] { return run(coloured, path); });
}
