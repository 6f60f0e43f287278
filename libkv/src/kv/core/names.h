#pragma once

// Option keys that more than one file uses, in the library and in what is built on it.
namespace KV::Names {

// Options.
constexpr char cacheType[] = "cache_type";
constexpr char enableFileWatcher[] = "enable_file_watcher";
constexpr char openTabToSpace[] = "open_tabToSpace";
constexpr char saveSpaceToTab[] = "save_spaceToTab";
constexpr char projectPath[] = "project_path";
constexpr char sortFileNames[] = "sort_file_names";
constexpr char useNativeOpen[] = "use_native_open";
constexpr char preserveCodeFormatting[] = "preserve_code_formatting";
constexpr char texUploadMethod[] = "texUploadMethod";
constexpr char parseCode[] = "parseCode";
constexpr char highlightCode[] = "highlightCode";
constexpr char modelCode[] = "modelCode";
constexpr char showCodeBar[] = "show_code_bar";
constexpr char showOrganizer[] = "show_organizer";

} // namespace KV::Names
