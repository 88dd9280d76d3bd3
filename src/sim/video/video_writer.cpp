/*
 * Looks up the film module's entry function by name at run time, so a module that cannot be loaded
 * becomes an error text and a null writer.
 */
#include "sim/video/video_writer.h"

#include "sim/modules/shared_module.h"

namespace sim {

std::unique_ptr<VideoWriter> VideoWriter::Open(const std::filesystem::path& file, const VideoSettings& settings,
                                               std::string* error) {
  std::string why;
  auto open = reinterpret_cast<OpenVideoWriterFunction>(FindModuleSymbol(kFilmModule, kOpenVideoWriterSymbol, &why));
  if (!open) {
    if (error) *error = file.string() + ": no film can be written: " + why;
    return nullptr;
  }
  // Takes ownership of the raw pointer; null stays null.
  return std::unique_ptr<VideoWriter>(open(file, settings, error));
}

}  // namespace sim
