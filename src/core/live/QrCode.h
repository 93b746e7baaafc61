#pragma once
// The QR code of an address, for a phone to scan from the scoring computer's screen.
#include <string>
#include <vector>

namespace kestrova::live {

/// A QR code as its square of modules, dark or light, without the quiet zone around it.
struct QrCode {
    int size = 0;            ///< modules per side; 0 when the text could not be encoded
    std::vector<bool> dark;  ///< row after row, size x size
    bool at(int x, int y) const {
        return dark[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)];
    }
};

/// The QR code of `text` (8-bit data, error correction level M).
QrCode qrCode(const std::string& text);

}  // namespace kestrova::live
