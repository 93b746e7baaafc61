/*
 * Encodes text as a QR code through libqrencode, in 8-bit mode at error correction level M. It
 * then copies the module grid into a QrCode of dark flags.
 */
#include "live/QrCode.h"

#include <qrencode.h>

namespace kestrova::live {

QrCode qrCode(const std::string& text) {
    QrCode out;
    QRcode* code = QRcode_encodeData(static_cast<int>(text.size()),
                                     reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M);
    // When encoding fails, the empty QrCode with size 0 is returned.
    if (!code) return out;
    out.size = code->width;
    out.dark.resize(static_cast<size_t>(code->width) * static_cast<size_t>(code->width));
    // Only the lowest bit of each libqrencode byte marks a dark module.
    for (size_t i = 0; i < out.dark.size(); ++i) out.dark[i] = (code->data[i] & 1) != 0;
    QRcode_free(code);
    return out;
}

}  // namespace kestrova::live
