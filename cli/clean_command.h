// The two rows of `clean`: by saved plan (--plan <id>) and by recipe (--recipe id[,id]).
// Both run on the main thread, print their report on standard output and return the exit
// status: 0 done (also when items failed or were refused), 1 a plan that cannot be loaded
// or saved, 2 a usage error or an unknown recipe.
#pragma once

#include "cli/cli.h"

namespace quillbay::cli {

// `clean --plan <id> [--yes] [--json]`: the plan held against a fresh scan of its recipes;
// only fresh items the reconciliation selects are cleaned.
int cleanPlanCommand(const Invocation& invocation);

// `clean --recipe id[,id] [--yes] [--include-review] [--json]`: the actionable findings of
// the named recipes (review ones only with --include-review); a dry run saves them as a plan.
int cleanRecipeCommand(const Invocation& invocation);

}  // namespace quillbay::cli
