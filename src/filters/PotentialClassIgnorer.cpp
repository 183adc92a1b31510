/*
 * While m_IgnoreClass is set, the class index is saved before it is cleared on the input header,
 * and getOutputFormat puts the saved index on the output header before returning it.
 */
#include "filters/PotentialClassIgnorer.h"

namespace norvatek {

bool PotentialClassIgnorer::setInputFormat(const InstancesDataset& instanceInfo) {
    const bool answer = Filter::setInputFormat(instanceInfo);
    if (m_IgnoreClass && m_InputFormat) {
        m_ClassIndex = m_InputFormat->classIndex();
        m_InputFormat->setClassIndex(-1);
    }
    return answer;
}

std::shared_ptr<InstancesDataset> PotentialClassIgnorer::getOutputFormat() {
    if (m_IgnoreClass && m_OutputFormat) m_OutputFormat->setClassIndex(m_ClassIndex);
    return Filter::getOutputFormat();
}

}  // namespace norvatek
