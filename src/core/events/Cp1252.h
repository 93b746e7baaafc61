#pragma once
// Windows-1252 on disk, UTF-8 in memory.
#include <string>
#include <string_view>

namespace kestrova::events {

/// Decodes Windows-1252 bytes to UTF-8. The five undefined bytes map to the C1 controls of the same value.
std::string cp1252ToUtf8(std::string_view bytes);
/// Encodes UTF-8 to Windows-1252; characters it cannot hold (and broken UTF-8) become "?".
std::string utf8ToCp1252(std::string_view text);

}  // namespace kestrova::events
