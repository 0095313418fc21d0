// Records the message boxes shown from its construction on.
#pragma once

#include <string>
#include <vector>

#include "kit/TestSupport.h"

namespace test {

class MessageBoxRecorder {
public:
    MessageBoxRecorder() { kit::test::clearMessageTexts(); }
    void Clear() { kit::test::clearMessageTexts(); }
    const std::vector<std::string>& Texts() const { return kit::test::messageTexts(); }
};

}  // namespace test
