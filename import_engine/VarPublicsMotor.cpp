// The per-thread database engine lives in its own unit so that only the code
// that reaches the database links the database layer.

#include "dbaccess/dao.h"
#include "import_engine/VarPublics.h"

namespace engine {

dao::DBEngine& VarPublics::Motor() {
    thread_local dao::DBEngine motor;
    return motor;
}

}  // namespace engine
