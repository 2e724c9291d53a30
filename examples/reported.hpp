// What the C++ examples do with a failure: print which member failed and why, and end with 1.
#ifndef KAVRIX_EXAMPLES_REPORTED_HPP
#define KAVRIX_EXAMPLES_REPORTED_HPP

#include <exception>
#include <iostream>

#include <kavrix/KavrixSDK.hpp>

// The exit status of run(), or 1 when it threw.
template <typename Run>
int reported(Run run) {
    try {
        return run();
    } catch (const kx::Error& error) {
        std::cerr << error.getFunction() << " failed: " << error.getMessage() << "\n";
    } catch (const std::exception& error) {
        std::cerr << "failed: " << error.what() << "\n";
    } catch (const char* text) {
        std::cerr << "failed: " << text << "\n";
    }
    return 1;
}

#endif
