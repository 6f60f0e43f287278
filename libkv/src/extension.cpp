/*
 * Gathers the destructors of the extension interfaces in one translation unit; each is defaulted,
 * and an interface that only declares its destructor, with no definition like these, fails to
 * link.
 */
#include "extension.h"
#include "archiveextension.h"
#include "imagereaderextension.h"
#include "imagewriterextension.h"
#include "palettereaderextension.h"
#include "palettewriterextension.h"

namespace KV {

// Out-of-line destructors anchor the interfaces' type information in libkv.
Extension::~Extension() = default;
IOExtension::~IOExtension() = default;
ArchiveExtension::~ArchiveExtension() = default;
ImageReaderExtension::~ImageReaderExtension() = default;
ImageWriterExtension::~ImageWriterExtension() = default;
PaletteReaderExtension::~PaletteReaderExtension() = default;
PaletteWriterExtension::~PaletteWriterExtension() = default;

} // namespace KV
