// The one entry of the encoder's -O2 build (vantrel_encoder_o2.so): Encode on a record that the
// benchmark allocates. Everything else in the module is hidden.
#include "symbol_encoder.h"

extern "C" [[gnu::visibility("default")]] int VantrelEncodeAtO2(SymbolEncoder* encoder, int level,
                                                                int mask, const std::uint8_t* data,
                                                                int length) {
    return encoder->Encode(level, 0, 1, mask, data, length);
}
