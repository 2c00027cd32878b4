#pragma once

#include "platform/Database.h"

#include <QString>

namespace seedcards {

// Adds the card set "My First Words": a dozen words a learner meets early, each with a meaning and an
// example sentence on its back, all new and ready to study. For pictures of the program and for trying
// it by hand, where made-up fronts would look odd. The set's ID, or 0 with the error in *error.
qint32 SeedExampleSet(platform::Database& db, QString* error);

} // namespace seedcards
