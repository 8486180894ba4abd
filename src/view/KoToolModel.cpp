#include "view/KoToolModel.h"

int KoToolModel::CurrentTool = KoToolModel::kSelectTool;
