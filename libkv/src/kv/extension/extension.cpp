/*
 * Defines the destructors of the extension base class and of the interfaces built on it, all with
 * default behaviour. The headers only declare them, so a new interface that declares its
 * destructor the same way needs a definition too, or classes deriving from it fail to link.
 * Destroying an image reader, for example, runs ImageReaderExtension, IOExtension and Extension in
 * that order.
 */
#include "extension.h"
#include "kv/extension/animationexporterextension.h"
#include "kv/extension/animationimporterextension.h"
#include "kv/extension/archiveextension.h"
#include "kv/extension/imagereaderextension.h"
#include "kv/extension/imagewriterextension.h"
#include "kv/extension/palettereaderextension.h"
#include "kv/extension/palettewriterextension.h"
#include "kv/extension/soundeffectextension.h"
#include "kv/extension/soundreaderextension.h"
#include "kv/extension/soundwriterextension.h"

namespace KV {

// Out-of-line destructors anchor the interfaces' type information in libkv.
Extension::~Extension() = default;
IOExtension::~IOExtension() = default;
AnimationFileExtension::~AnimationFileExtension() = default;
AnimationExporterExtension::~AnimationExporterExtension() = default;
AnimationImporterExtension::~AnimationImporterExtension() = default;
ArchiveExtension::~ArchiveExtension() = default;
ImageReaderExtension::~ImageReaderExtension() = default;
ImageWriterExtension::~ImageWriterExtension() = default;
PaletteReaderExtension::~PaletteReaderExtension() = default;
PaletteWriterExtension::~PaletteWriterExtension() = default;
// Derives from Extension directly, so no IOExtension step follows.
SoundEffectExtension::~SoundEffectExtension() = default;
SoundReaderExtension::~SoundReaderExtension() = default;
SoundWriterExtension::~SoundWriterExtension() = default;

} // namespace KV
