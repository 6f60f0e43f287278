-- An empty screenpack made from the engine's built-in templates.
KV.emptyProject("mugen", MUGEN.ProjectType.Motif)
