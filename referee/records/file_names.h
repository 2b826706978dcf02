// File names made from what a user or a player chose (engine names): they
// must name a file in the directory they are meant for, never a path.
#pragma once

#include <string>

namespace Pebblon::Referee {

// `text` as one harmless part of a file name: letters, digits, '.', '-' and
// '_' are kept, every other byte becomes '_', and the result is short enough
// for any file system. Never empty, never "." or "..".
std::string fileNamePart(const std::string& text);

}  // namespace Pebblon::Referee
