#include "client/client_field.h"

namespace Pebblon {

ClientField myField;

}  // namespace Pebblon
