#include "import_engine/LosEuros.h"

namespace engine {

double ConvertirEuros(double /*importe*/) {
    return 1.0;
}

}  // namespace engine
