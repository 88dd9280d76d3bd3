#pragma once
// Resource paths name assets under the content root: "SE/ok", "TIMELINE/Sleep", "IMAGE/title".
// Segments are separated by '/', and the file extension is the loader's business.
#include <string>
#include <string_view>

namespace engine {

// Empty when the path is acceptable; otherwise why it is refused. Refuses anything that could
// leave the content root or alias another path: absolute paths, "." and ".." segments, empty
// segments, backslashes and NUL characters.
std::string ResourcePathError(std::string_view path);

// The path for messages and logs: control characters (a NUL above all) written as \xNN.
std::string PrintablePath(std::string_view path);

}  // namespace engine
