namespace velkin { void SimLibraryAnchor() {} }
