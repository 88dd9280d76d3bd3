#pragma once
// Checks of the content that the platform's check does not know to make: every sound file decodes,
// every voice a timeline cues names a clip inside the VOICE folder, and every room file reads and
// names images that exist.
#include <filesystem>
#include <vector>

#include "platform/content/content_problem.h"

namespace engine {
class Resources;
}

namespace sim {

// Every .wav, .ogg and .flac file under the content folder; returns the files checked.
int CheckAudioFiles(const std::filesystem::path& root, std::vector<engine::ContentProblem>& problems);
// The argument of every "PlayVoice" event in TIMELINE/*.json; returns the timelines read.
int CheckVoiceCues(engine::Resources& resources, const std::filesystem::path& root,
                   std::vector<engine::ContentProblem>& problems);
// Every room under rooms/: its own problems, and each picture's or wall's "image" that is not a
// resource; returns the rooms read.
int CheckRooms(engine::Resources& resources, const std::filesystem::path& root,
               std::vector<engine::ContentProblem>& problems);

}  // namespace sim
