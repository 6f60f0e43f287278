/*
 * Keeps a list of background definitions in step with a document. create() registers the view for
 * BGDef groups, and the list then changes only through insertChild and removeChild. It also makes
 * and registers the view for BGCtrlDef groups, which the destructor here deletes.
 */
#include "mbackgrounds.h"

#include "background/mbackgroundcontrollers.h"
#include "background/mbackgrounddef.h"
#include "parser/mdescriptorids.h"

#include "kv/code/codedocument.h"

#include <algorithm>

MBackgrounds::MBackgrounds(KV::CodeDocument* document) : KV::CodeNodeFile(document) {}

MBackgrounds::~MBackgrounds()
{
    delete m_controllers;
}

KV::ProjectFile* MBackgrounds::create(KV::CodeDocument* document)
{
    auto* view = new MBackgrounds(document);
    document->registerNodeFile(view, KV::CodeNode::Group, MDescriptorIds::Block::BGDef);
    view->m_controllers = new MBackgroundControllers(document);
    document->registerNodeFile(view->m_controllers, KV::CodeNode::Group, MDescriptorIds::Block::BGCtrlDef);
    return view;
}

MBackgroundDef* MBackgrounds::definitions(const QString& word) const
{
    // When two definitions take the same word, the earlier one in the list wins.
    for (MBackgroundDef* definition : m_definitions) {
        if (definition->takes(word))
            return definition;
    }
    return nullptr;
}

void MBackgrounds::insertChild(KV::CodeNode* node, unsigned int index)
{
    // Other nodes, and definitions already listed, are ignored without a signal.
    auto* definition = dynamic_cast<MBackgroundDef*>(node);
    if (!definition || m_definitions.contains(definition))
        return;
    // A row past the end is clamped: with 2 definitions, row 5 appends.
    m_definitions.insert(qMin(int(index), m_definitions.size()), definition);
    emit countChanged();
}

void MBackgrounds::removeChild(KV::CodeNode* node)
{
    // Compared as nodes: `node` may be a definition that is being destroyed.
    const auto gone = [node](MBackgroundDef* definition) { return static_cast<KV::CodeNode*>(definition) == node; };
    const auto from = std::remove_if(m_definitions.begin(), m_definitions.end(), gone);
    if (from == m_definitions.end())
        return;
    // Only the list entry goes; the definition itself is not deleted here.
    m_definitions.erase(from, m_definitions.end());
    emit countChanged();
}

void MBackgrounds::deleteThis()
{
    delete this;
}
